/*
 * Checks reading and writing one value in the text of an INI file. Both functions work on the
 * whole content as a string of bytes, so no file is touched and names in any encoding can be
 * tested. Writing returns the new content, which the write test compares byte for byte and then
 * passes to ReadValue, so the two functions must agree on the format.
 */
#include "IniFile.h"

#include <QTest>

#include <optional>
#include <string>

namespace {

// Taking the size along keeps zero bytes, at which a conversion from a C string would stop.
QByteArray Bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

class IniFileTest : public QObject {
    Q_OBJECT

private slots:
    void read_finds_the_value_of_the_key_in_its_section_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QByteArray>("value");

        QTest::newRow("empty file") << QByteArray() << false << QByteArray();
        QTest::newRow("plain") << QByteArray("[DirSec]\nLastFile=C:\\a.str\n") << true << QByteArray("C:\\a.str");
        QTest::newRow("names ignore case, blanks around them")
            << QByteArray("[ dirsec ]\r\n  lastfile =  x\r\n") << true << QByteArray("x");
        QTest::newRow("key only in another section")
            << QByteArray("[Other]\nLastFile=x\n[DirSec]\nFoo=1\n") << false << QByteArray();
        // An empty value counts as found, unlike a missing key; hence the separate column for it.
        QTest::newRow("empty value") << QByteArray("[DirSec]\nLastFile=\n") << true << QByteArray();
        QTest::newRow("comment lines are not keys")
            << QByteArray("[DirSec]\n;LastFile=no\n#LastFile=no\nLastFile=yes") << true << QByteArray("yes");
        // The line is split at its first "=", so "LastFile=a=b c " gives "a=b c ". Blanks before a
        // value are dropped, as the second row shows, but those after it belong to it.
        QTest::newRow("value keeps = and trailing blanks")
            << QByteArray("[DirSec]\nLastFile=a=b c \n") << true << QByteArray("a=b c ");
        QTest::newRow("first of two keys")
            << QByteArray("[DirSec]\nLastFile=1\nLastFile=2\n") << true << QByteArray("1");
        // If the mark were taken as part of the line, the first section would not be recognized.
        QTest::newRow("byte-order mark before the first section")
            << QByteArray("\xEF\xBB\xBF[DirSec]\nLastFile=v\n") << true << QByteArray("v");
        // "表" in Shift_JIS ends in 0x5C, the backslash byte.
        QTest::newRow("Shift_JIS path") << QByteArray("[DirSec]\r\nLastFile=C:\\\x95\x5C\\a.str\r\n") << true
                                        << QByteArray("C:\\\x95\x5C\\a.str");
        // Long enough to show up a reader that copies into a buffer of fixed size.
        const QByteArray longValue(5000, 'x');
        QTest::newRow("long value is not cut") << ("[DirSec]\nLastFile=" + longValue + "\n") << true << longValue;
    }

    void read_finds_the_value_of_the_key_in_its_section() {
        QFETCH(QByteArray, content);
        QFETCH(bool, found);
        QFETCH(QByteArray, value);
        const std::optional<std::string> read = ui::ini::ReadValue(content.toStdString(), "DirSec", "LastFile");
        // Checked before the value is read, since dereferencing an empty optional is undefined.
        QCOMPARE(read.has_value(), found);
        if (found)
            QCOMPARE(Bytes(*read), value);
    }

    void write_changes_the_value_and_keeps_every_other_byte_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("expected");

#ifdef _WIN32
        // Empty content has no line break to follow, so the platform's own is used. The other rows
        // keep the style of their content on every platform.
        QTest::newRow("new file") << QByteArray() << QByteArray("v") << QByteArray("[DirSec]\r\nLastFile=v\r\n");
#else
        QTest::newRow("new file") << QByteArray() << QByteArray("v") << QByteArray("[DirSec]\nLastFile=v\n");
#endif
        QTest::newRow("replaced, CR LF kept") << QByteArray("[DirSec]\r\nLastFile=old\r\n") << QByteArray("v")
                                              << QByteArray("[DirSec]\r\nLastFile=v\r\n");
        // The blanks around "=" stay, but "; text" goes: after a value it is not a comment but
        // part of the old value. The last line also remains without a line break.
        QTest::newRow("only the value changes")
            << QByteArray("; made by hand\r\n[A]\r\nx=1\r\n\r\n[DirSec]\r\nOther=2\r\nLastFile = old ; text\r\n"
                          "\r\n[Z]\r\nk=v")
            << QByteArray("new")
            << QByteArray(
                   "; made by hand\r\n[A]\r\nx=1\r\n\r\n[DirSec]\r\nOther=2\r\nLastFile = new\r\n\r\n[Z]\r\nk=v");
        // The new key goes after the section's last line with content, ahead of the blank line
        // that separates it from the next section.
        QTest::newRow("key added at the end of its section")
            << QByteArray("[DirSec]\nOther=2\n\n[Z]\nk=v\n") << QByteArray("v")
            << QByteArray("[DirSec]\nOther=2\nLastFile=v\n\n[Z]\nk=v\n");
        // The unfinished last line must be ended first, or the key would be glued on as
        // "Other=2LastFile=v".
        QTest::newRow("key added to a last section without a final line break")
            << QByteArray("[DirSec]\nOther=2") << QByteArray("v") << QByteArray("[DirSec]\nOther=2\nLastFile=v\n");
        // The CR LF comes from the one line break in the content, and is used for the missing
        // break as well as for both new lines.
        QTest::newRow("section added after a last line without a line break")
            << QByteArray("[A]\r\nx=1") << QByteArray("v") << QByteArray("[A]\r\nx=1\r\n[DirSec]\r\nLastFile=v\r\n");
        QTest::newRow("empty value keeps the key")
            << QByteArray("[DirSec]\nLastFile=old\n") << QByteArray() << QByteArray("[DirSec]\nLastFile=\n");
        // Mixes Shift_JIS and UTF-8 bytes with a blank and a "=", so no single decoding of the
        // value would keep it.
        QTest::newRow("bytes of any value")
            << QByteArray("[DirSec]\nLastFile=\n") << QByteArray("/home/\x95\x5C/\xE8\xA1\xA8 x=y.str")
            << QByteArray("[DirSec]\nLastFile=/home/\x95\x5C/\xE8\xA1\xA8 x=y.str\n");
    }

    void write_changes_the_value_and_keeps_every_other_byte() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, expected);
        const std::string written =
            ui::ini::WriteValue(content.toStdString(), "DirSec", "LastFile", value.toStdString());
        QCOMPARE(Bytes(written), expected);
        // The fallback text makes a lost key fail even in the row where the value is empty.
        QCOMPARE(Bytes(ui::ini::ReadValue(written, "DirSec", "LastFile").value_or("<none>")), value);
    }
};

QTEST_GUILESS_MAIN(IniFileTest)
#include "IniFile_test.moc"
