#include "Dialogs.h"
#include "EInOutError.h"
#include "ErrorBox.h"
#include "UiTestSupport.h"

#include <QTest>

#include <new>

class ErrorBoxTest : public QObject {
    Q_OBJECT

private slots:
    void a_dot_follows_a_message_that_ends_in_a_letter_digit_or_double_byte_character_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");

        QTest::newRow("double-byte character")
            << QStringLiteral("ファイルが見つかりません") << QStringLiteral("ファイルが見つかりません.");
        // The closing parenthesis comes before the dot in character order, and such endings get no
        // dot.
        QTest::newRow("closing parenthesis") << QStringLiteral("I/O エラー (32)") << QStringLiteral("I/O エラー (32)");
        QTest::newRow("letter") << QStringLiteral("abc") << QStringLiteral("abc.");
        QTest::newRow("digit") << QStringLiteral("code 7") << QStringLiteral("code 7.");
        QTest::newRow("dot itself") << QStringLiteral("done.") << QStringLiteral("done.");
        QTest::newRow("hyphen, below the dot") << QStringLiteral("a-") << QStringLiteral("a-");
        // The rule is a plain comparison with the dot, 0x2E: the hyphen, 0x2D, gets none, while
        // the slash, 0x2F, does.
        QTest::newRow("slash, above the dot") << QStringLiteral("a/") << QStringLiteral("a/.");
        QTest::newRow("half-width katakana") << QStringLiteral("ｱ") << QStringLiteral("ｱ.");
        // The full-width stop also lies above 0x2E, so it is followed by a second, ASCII dot.
        QTest::newRow("full-width stop") << QStringLiteral("終わり。") << QStringLiteral("終わり。.");
        // An empty message has no last character to look at and stays empty.
        QTest::newRow("empty") << QString() << QString();
    }

    void a_dot_follows_a_message_that_ends_in_a_letter_digit_or_double_byte_character() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ui::ErrorBoxText(message.toStdString()), shown);
    }

    void the_application_title_comes_from_the_executable_name_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");

        QTest::newRow("Linux") << QStringLiteral("/usr/bin/velbrook") << QStringLiteral("velbrook");
        // The folder and all from the first dot on are dropped, leaving "VelBrook"; the first
        // letter stays as it is and the rest becomes lower case. That is also why "velbrook" keeps
        // its small v.
        QTest::newRow("Windows") << QStringLiteral("C:/Tools/VelBrook.EXE") << QStringLiteral("Velbrook");
        QTest::newRow("cut at the first dot") << QStringLiteral("/opt/x/STR.merge.exe") << QStringLiteral("Str");
        // The folder has to go before the dot is looked for, or "v1.2" would cut the path short.
        QTest::newRow("dot in the folder only") << QStringLiteral("/opt/v1.2/Tool") << QStringLiteral("Tool");
    }

    void the_application_title_comes_from_the_executable_name() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ui::ApplicationTitle(path), title);
    }

    void a_failure_that_leaves_a_handler_becomes_the_error_box() {
        uitest::RecordingDialogs dialogs;
        // A handler that ends normally shows nothing.
        ui::RunGuarded(dialogs, QStringLiteral("velbrook"), [] {});
        QVERIFY(dialogs.messages.empty());

        // RunGuarded returns after reporting, so the three failures are recorded one after
        // another.
        ui::RunGuarded(dialogs, QStringLiteral("velbrook"), [] { throw strio::EInOutError(5); });
        ui::RunGuarded(dialogs, QStringLiteral("velbrook"), [] { throw strio::EInOutError(32); });
        ui::RunGuarded(dialogs, QStringLiteral("velbrook"), [] { throw std::bad_alloc(); });
        // Each event is the title, a colon and the text. Code 5 has a message of its own, while 32
        // is shown by number and, ending in a parenthesis, gets no dot.
        QCOMPARE(dialogs.events, QStringList({QStringLiteral("velbrook:ファイルへのアクセスが拒否されました."),
                                              QStringLiteral("velbrook:I/O エラー (32)"),
                                              QStringLiteral("velbrook:メモリが不足しています.")}));
        for (const auto& m : dialogs.messages)
            QCOMPARE(m.kind, ui::MessageKind::Error);
    }
};

QTEST_GUILESS_MAIN(ErrorBoxTest)
#include "ErrorBox_test.moc"
