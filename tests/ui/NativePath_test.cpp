/*
 * Checks that file names, which outside Windows are plain bytes, survive the way into a QString
 * and back, directly and through a file URL. A second test covers the form shown to the user,
 * which may decode differently because it need not lead back to the file. On Windows both tests
 * are skipped.
 */
#include "NativePath.h"

#include <QTest>
#include <QUrl>

#include <string>

class NativePathTest : public QObject {
    Q_OBJECT

private slots:
    void names_go_to_a_qstring_and_back_byte_for_byte_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("readable"); // where the name is UTF-8: as Qt reads it
        QTest::newRow("ASCII") << QByteArray("/data/v1.str") << QStringLiteral("/data/v1.str");
        QTest::newRow("UTF-8") << QByteArray("/データ/版 1.str") << QStringLiteral("/データ/版 1.str");
        // These four bytes are U+10080, which takes two UTF-16 units in a QString.
        QTest::newRow("beyond 16 bits") << QByteArray("/\xF0\x90\x82\x80.str")
                                        << QString::fromUtf8("/\xF0\x90\x82\x80.str");
        // From here on the names are not valid UTF-8; the empty second column means that just the
        // round trip is checked.
        QTest::newRow("Shift_JIS") << QByteArray("/data/\x83\x65\x83X\x83g.str") << QString();
        QTest::newRow("cut short") << QByteArray("/a\xE3\x81") << QString();
        // A lenient decoder would read C0 AF as "/", which would come back as the single byte 2F
        // and name another path.
        QTest::newRow("overlong slash") << QByteArray("/a\xC0\xAF") << QString();
        // These bytes would decode to U+DC80, half of a surrogate pair, which valid UTF-8 may not
        // contain.
        QTest::newRow("encoded surrogate") << QByteArray("/a\xED\xB2\x80") << QString();
        QTest::newRow("beyond U+10FFFF") << QByteArray("/a\xF4\x90\x80\x80") << QString();
        QTest::newRow("every high byte") << [] {
            QByteArray all("/");
            for (int b = 0x80; b <= 0xFF; ++b)
                all.append(char(b));
            return all;
        }() << QString();
    }

    void names_go_to_a_qstring_and_back_byte_for_byte() {
#ifdef Q_OS_WIN
        QSKIP("names are UTF-16 on Windows");
#else
        QFETCH(QByteArray, bytes);
        QFETCH(QString, readable);
        const QString name = ui::PathFromBytes(bytes.toStdString());
        QCOMPARE(QByteArray::fromStdString(ui::PathBytes(name)), bytes);
        if (!readable.isEmpty())
            QCOMPARE(name, readable);
        // Slashes stay as separators, and bytes that are not plain URL characters become percent
        // codes, so the URL carries the exact name whatever its encoding.
        const QUrl url = QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"));
        QCOMPARE(QByteArray::fromStdString(ui::PathBytes(ui::PathFromUrl(url))), bytes);
#endif
    }

    void a_name_is_shown_as_it_reads_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        // The parts of a path are decoded separately: one encoding for the whole would garble
        // either the folder or the file.
        QTest::newRow("UTF-8 folder, Shift_JIS file")
            << QByteArray("/データ/\x83\x65\x83X\x83g.str") << QStringLiteral("/データ/テスト.str");
        // 0x83 opens a double-byte character in Shift_JIS, but a dot cannot complete it, so that
        // byte alone is replaced and ".str" stays.
        QTest::newRow("neither") << QByteArray("/a/\x83.str") << QStringLiteral("/a/\uFFFD.str");
    }

    void a_name_is_shown_as_it_reads() {
#ifdef Q_OS_WIN
        QSKIP("names are UTF-16 on Windows");
#else
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(ui::ShownPath(ui::PathFromBytes(bytes.toStdString())), shown);
#endif
    }
};

QTEST_GUILESS_MAIN(NativePathTest)
#include "NativePath_test.moc"
