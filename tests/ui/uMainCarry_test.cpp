#include "ErrorBox.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QTest>

#include <sstream>

#ifndef Q_OS_WIN
#include <cerrno>
#endif

using uitest::Entries;
using uitest::StrBytes;
using uitest::Window;

namespace {

// The old and the new original, and the translation of the old one: one entry of each kind.
const Entries kOld{
    {"IDS_SAME", "Open"}, {"IDS_CHG", "Close"}, {"IDS_GONE", "Quit"}, {"IDS_BARE", "Help"}, {"ids_case", "Copy"}};
const Entries kNew{{"IDS_SAME", "Open"},
                   {"IDS_CHG", "Close all"},
                   {"IDS_NEW", "Save, \"as\""},
                   {"IDS_BARE", "Help"},
                   {"ids_case", "Copy"}};
const Entries kTranslation{{"IDS_SAME", "開く"}, {"IDS_CHG", "閉じる"}, {"IDS_GONE", "終了"}, {"IDS_CASE", "コピー"}};

struct Carried {
    QString translation;
    QString out;
};

// Drops both originals, then runs the carry command with `translation` written as the old translation, the old
// original confirmed as its original and `out` chosen in the save prompt.
Carried CarryOver(Window& w, const std::string& translation) {
    w.DropStr(QStringLiteral("old.str"), kOld);
    w.DropStr(QStringLiteral("new.str"), kNew);
    w.dialogs.Forget();
    Carried c{uitest::WriteFile(w.dir.filePath(QStringLiteral("old_ja.str")), translation),
              w.dir.filePath(QStringLiteral("new_ja.str"))};
    w.dialogs.openAnswers.push_back(ui::OpenAnswer{c.translation, 0});
    w.dialogs.openAnswers.push_back(ui::OpenAnswer{w.dir.filePath(QStringLiteral("old.str")), 0});
    w.dialogs.saveAnswers.push_back(ui::SaveAnswer{c.out, 0});
    w.Find<QAction>("Carry")->trigger();
    return c;
}

// The to-do list with each record's 訳文 filled in: its current text, marked. Its IDs and texts hold no comma.
std::string FilledIn(const std::string& todo) {
    std::string filled;
    std::istringstream lines(todo);
    std::string line;
    for (bool header = true; std::getline(lines, line); header = false) {
        if (!header) {
            const std::size_t state = line.find(',');
            const std::size_t current = line.find(',', state + 1) + 1;
            line.insert(line.size() - 1, "T:" + line.substr(current, line.find(',', current) - current));
        }
        filled += line + "\n";
    }
    return filled;
}

} // namespace

class uMainCarryTest : public QObject {
    Q_OBJECT

private slots:
    void carry_writes_the_new_translation_and_reports_the_counts() {
        Window w;
        const Carried c = CarryOver(w, StrBytes(kTranslation));

        // Number order: the first file's IDs sorted, then IDS_NEW; IDS_GONE is gone from the new original.
        QCOMPARE(uitest::ReadFile(c.out), StrBytes({{"IDS_BARE", "Help"},
                                                    {"ids_case", "コピー"},
                                                    {"IDS_CHG", "Close all"},
                                                    {"IDS_SAME", "開く"},
                                                    {"IDS_NEW", "Save, \"as\""}}));
        // The to-do list's prompt, cancelled here, comes before the counts.
        QCOMPARE(w.dialogs.events, QStringList({"open prompt", "open prompt", "save prompt", "beep", "save prompt",
                                                "確認:書込：5 引継：2 未翻訳：3 候補：0\n翻訳と原文の ID が 1 "
                                                "件食い違っています — 原文の指定を確かめてください"}));
        const ui::OpenRequest& open = w.dialogs.openRequests.front();
        QCOMPARE(open.title, QStringLiteral("前の版の翻訳ファイルの指定"));
        QCOMPARE(open.filters, QStringList({"STRファイル(*.str)", "テキストファイル(*.txt)", "全てのファイル(*.*)"}));
        // Its original: the file merged before the last one is offered.
        const ui::OpenRequest& original = w.dialogs.openRequests.at(1);
        QCOMPARE(original.title, QStringLiteral("翻訳の原文ファイルの指定"));
        QCOMPARE(original.filters, open.filters);
        QCOMPARE(original.fileName, w.dir.filePath(QStringLiteral("old.str")));
        const ui::SaveRequest& save = w.dialogs.saveRequests.front();
        QCOMPARE(save.title, QStringLiteral("引き継いだ翻訳の保存"));
        QCOMPARE(save.filters, open.filters);
        QCOMPARE(save.defaultSuffix, QStringLiteral("str"));
        QVERIFY(save.confirmOverwrite); // unlike the Save command, asks before replacing a file
        QVERIFY(w.Find<QProgressBar>("PrgBar")->isHidden());
        QCOMPARE(w.window->SaveFileName(), QString()); // the Save command's name is its own

        // The next run offers the files of this one.
        w.dialogs.Forget();
        w.Find<QAction>("Carry")->trigger();
        QCOMPARE(w.dialogs.openRequests.front().folder, QFileInfo(c.translation).absolutePath());
        QCOMPARE(w.dialogs.events, QStringList({"open prompt"}));
    }

    void a_translation_that_is_no_str_file_is_refused_before_the_save_prompt() {
        Window w;
        const Carried c = CarryOver(w, "just some notes\r\n");
        QCOMPARE(w.dialogs.events, QStringList({"open prompt", "beep", "警告:STRファイルではありません"}));
        QVERIFY(!QFile::exists(c.out));
    }

    void an_original_that_is_no_str_file_is_refused_before_the_save_prompt() {
        Window w;
        w.DropStr(QStringLiteral("new.str"), kNew);
        w.dialogs.Forget();
        w.dialogs.openAnswers.push_back(
            ui::OpenAnswer{uitest::WriteFile(w.dir.filePath(QStringLiteral("old_ja.str")), StrBytes(kTranslation)), 0});
        w.dialogs.openAnswers.push_back(
            ui::OpenAnswer{uitest::WriteFile(w.dir.filePath(QStringLiteral("notes.txt")), "just some notes\r\n"), 0});
        w.Find<QAction>("Carry")->trigger();
        QCOMPARE(w.dialogs.events,
                 QStringList({"open prompt", "open prompt", "beep", "警告:STRファイルではありません"}));
        QVERIFY(!QFile::exists(w.dir.filePath(QStringLiteral("new_ja.str"))));
    }

    // The last file merged before the newest whose entries differ from the newest's, since the table was cleared.
    void the_original_offered_is_the_last_version_before_the_newest() {
        Window w;
        const auto offered = [&w] {
            w.dialogs.Forget();
            w.dialogs.openAnswers.push_back(ui::OpenAnswer{w.dir.filePath(QStringLiteral("v1.str")), 0});
            w.Find<QAction>("Carry")->trigger(); // the original's prompt cancelled
            return w.dialogs.openRequests.size() == 2 ? w.dialogs.openRequests.at(1).fileName : QStringLiteral("-");
        };
        w.DropStr(QStringLiteral("v1.str"), kOld);
        QCOMPARE(offered(), QString()); // one file merged: nothing to offer
        w.DropStr(QStringLiteral("v2.str"), kNew);
        QCOMPARE(offered(), w.dir.filePath(QStringLiteral("v1.str")));
        w.DropStr(QStringLiteral("v3.str"), kNew); // the newest version again, under another name: passed over
        QCOMPARE(offered(), w.dir.filePath(QStringLiteral("v1.str")));
        w.window->BtnClearClick();
        w.DropStr(QStringLiteral("v3.str"), kNew);
        w.DropStr(QStringLiteral("v2.str"), kNew);
        QCOMPARE(offered(), QString()); // one version merged twice: nothing to offer
    }

    void cancel_in_any_prompt_writes_nothing_data() {
        QTest::addColumn<int>("answered"); // prompts answered before the cancel
        QTest::addColumn<QStringList>("events");
        QTest::newRow("translation prompt") << 0 << QStringList({"open prompt"});
        QTest::newRow("original prompt") << 1 << QStringList({"open prompt", "open prompt"});
        QTest::newRow("save prompt") << 2 << QStringList({"open prompt", "open prompt", "save prompt"});
    }

    void cancel_in_any_prompt_writes_nothing() {
        QFETCH(int, answered);
        QFETCH(QStringList, events);
        Window w;
        w.DropStr(QStringLiteral("new.str"), kNew);
        const QString translation =
            uitest::WriteFile(w.dir.filePath(QStringLiteral("old_ja.str")), StrBytes(kTranslation));
        const QStringList before = QDir(w.dir.path()).entryList(QDir::Files);
        w.dialogs.Forget();
        if (answered > 0)
            w.dialogs.openAnswers.push_back(ui::OpenAnswer{translation, 0});
        if (answered > 1)
            w.dialogs.openAnswers.push_back(ui::OpenAnswer{w.dir.filePath(QStringLiteral("new.str")), 0});
        w.Find<QAction>("Carry")->trigger();
        QCOMPARE(w.dialogs.events, events);
        QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files), before);
        QVERIFY(w.Find<QProgressBar>("PrgBar")->isHidden());
    }

    void a_failed_write_shows_the_error_box_and_keeps_the_former_file() {
        Window w;
        w.DropStr(QStringLiteral("new.str"), kNew);
        const QString translation =
            uitest::WriteFile(w.dir.filePath(QStringLiteral("old_ja.str")), StrBytes(kTranslation));
        const QString out = uitest::WriteFile(w.dir.filePath(QStringLiteral("new_ja.str")), "former content");
        w.dialogs.Forget();
        w.dialogs.openAnswers.push_back(ui::OpenAnswer{translation, 0});
        w.dialogs.openAnswers.push_back(ui::OpenAnswer{w.dir.filePath(QStringLiteral("new.str")), 0});
        w.dialogs.saveAnswers.push_back(ui::SaveAnswer{out, 0});

        uitest::WhileUnwritable(out, [&] { w.Find<QAction>("Carry")->trigger(); });

        QCOMPARE(uitest::ReadFile(out), std::string("former content"));
        QCOMPARE(w.dialogs.events.size(), 4); // the prompts and the error box: no beep, no counts
        const auto& box = w.dialogs.messages.back();
        QCOMPARE(box.kind, ui::MessageKind::Error);
#ifndef Q_OS_WIN
        QCOMPARE(box.text, QStringLiteral("I/O エラー (%1)").arg(EFBIG));
#endif
        QVERIFY(w.Find<QProgressBar>("PrgBar")->isHidden());
        QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"new.str", "new_ja.str", "old_ja.str"})); // no temporary file left
    }

    void a_missing_translation_shows_the_error_box() {
        Window w;
        w.dialogs.openAnswers.push_back(ui::OpenAnswer{w.dir.filePath(QStringLiteral("gone.str")), 0});
        w.Find<QAction>("Carry")->trigger();
        QCOMPARE(w.dialogs.events.size(), 2);
        QCOMPARE(w.dialogs.messages.back().kind, ui::MessageKind::Error);
        QCOMPARE(w.dialogs.messages.back().text, QStringLiteral("ファイルが見つかりません."));
    }

    // The same files, the same sort and the same translation give the same bytes in the window and in velbrook-cli.
    void the_window_and_velbrook_cli_write_the_same_bytes() {
        Window w;
        w.DropStr(QStringLiteral("old.str"), kOld);
        w.DropStr(QStringLiteral("new.str"), kNew);
        w.window->LstViewColumnClick(2);
        w.window->LstViewColumnClick(2); // ID, descending
        const QString translation =
            uitest::WriteFile(w.dir.filePath(QStringLiteral("old_ja.str")), StrBytes(kTranslation));
        const QString out = w.dir.filePath(QStringLiteral("window.str"));
        w.dialogs.openAnswers.push_back(ui::OpenAnswer{translation, 0});
        w.dialogs.openAnswers.push_back(ui::OpenAnswer{w.dir.filePath(QStringLiteral("old.str")), 0});
        w.dialogs.saveAnswers.push_back(ui::SaveAnswer{out, 0});
        w.Find<QAction>("Carry")->trigger();

        QProcess cli;
        cli.setWorkingDirectory(w.dir.path());
        cli.start(QStringLiteral(VELBROOK_CLI), {"carry", "--translation", "old_ja.str", "--sort", "id", "--sort", "id",
                                                 "-o", "-", "old.str", "new.str"});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        const std::string bytes = cli.readAllStandardOutput().toStdString();
        QCOMPARE(uitest::ReadFile(out), bytes);
        QVERIFY(QString::fromUtf8(cli.readAllStandardError())
                    .endsWith("書込：5 引継：2 未翻訳：3\n翻訳と原文の ID が 1 件食い違っています — "
                              "原文の指定を確かめてください\n"));
        // The window looks for suggestions for its to-do list every time; velbrook-cli only with --todo or --suggest.
        QCOMPARE(w.dialogs.events.back(), QStringLiteral("確認:書込：5 引継：2 未翻訳：3 候補：0\n翻訳と原文の ID が 1 "
                                                         "件食い違っています — 原文の指定を確かめてください"));
    }

    // Two rounds of a translation's life with an ID twice, in the window and in velbrook-cli: the carry with its
    // to-do list, the list filled, and the next version carried from the filled translation; the same bytes.
    void two_rounds_with_an_id_twice_give_the_cli_s_bytes() {
        Window w;
        const Entries v1{{"DUP", "しめる"}, {"DUP", "あける"}, {"X", "戻る"}};
        const Entries v2{{"DUP", "しめておく"}, {"DUP", "あける"}, {"X", "戻る"}, {"Y", "新規"}};
        const Entries v3{{"Y", "新規"}, {"DUP", "しめておく"}, {"DUP", "あけておく"}, {"X", "戻る"}};
        uitest::WriteFile(w.dir.filePath(QStringLiteral("tr1.str")),
                          StrBytes({{"DUP", "Close"}, {"DUP", "Open"}, {"X", "Back"}}));
        const auto carry = [&w](const QString& translation, const QString& original, const QString& out) {
            w.dialogs.Forget();
            w.dialogs.openAnswers = {ui::OpenAnswer{w.dir.filePath(translation), 0},
                                     ui::OpenAnswer{w.dir.filePath(original), 0}};
            w.dialogs.saveAnswers = {ui::SaveAnswer{w.dir.filePath(out), 0},
                                     ui::SaveAnswer{w.dir.filePath(QStringLiteral("todo.csv")), 0}};
            w.Find<QAction>("Carry")->trigger();
        };
        const auto fill = [&w](const QString& csv, const QString& translation, const QString& out,
                               const QString& original) {
            w.dialogs.Forget();
            // The original offered, the newest file merged, taken.
            w.dialogs.openAnswers = {ui::OpenAnswer{w.dir.filePath(csv), 0},
                                     ui::OpenAnswer{w.dir.filePath(translation), 0},
                                     ui::OpenAnswer{w.dir.filePath(original), 0}};
            w.dialogs.saveAnswers = {ui::SaveAnswer{w.dir.filePath(out), 0}};
            w.Find<QAction>("Fill")->trigger();
        };
        const auto filledIn = [&w](const QString& csv) { return FilledIn(uitest::ReadFile(w.dir.filePath(csv))); };

        w.DropStr(QStringLiteral("v1.str"), v1);
        w.DropStr(QStringLiteral("v2.str"), v2);
        carry(QStringLiteral("tr1.str"), QStringLiteral("v1.str"), QStringLiteral("w2.str"));
        QCOMPARE(uitest::ReadFile(w.dir.filePath(QStringLiteral("w2.str"))),
                 uitest::CliOutput(w.dir.path(), {"carry", "--translation", "tr1.str", "-o", "-", "v1.str", "v2.str"}));
        uitest::WriteFile(w.dir.filePath(QStringLiteral("filled2.csv")), filledIn(QStringLiteral("todo.csv")));
        fill(QStringLiteral("filled2.csv"), QStringLiteral("w2.str"), QStringLiteral("w2f.str"),
             QStringLiteral("v2.str"));
        QCOMPARE(w.dialogs.events.back(), QStringLiteral("確認:書込：4 反映：2 反映済：0 未確定：0"));
        QCOMPARE(uitest::ReadFile(w.dir.filePath(QStringLiteral("w2f.str"))),
                 uitest::CliOutput(w.dir.path(),
                                   {"fill", "--todo", "filled2.csv", "--original", "v2.str", "-o", "-", "w2.str"}));

        w.DropStr(QStringLiteral("v3.str"), v3);
        carry(QStringLiteral("w2f.str"), QStringLiteral("v2.str"), QStringLiteral("w3.str"));
        QCOMPARE(w.dialogs.openRequests.at(1).fileName, w.dir.filePath(QStringLiteral("v2.str")));
        QCOMPARE(uitest::ReadFile(w.dir.filePath(QStringLiteral("w3.str"))),
                 uitest::CliOutput(w.dir.path(),
                                   {"carry", "--translation", "w2f.str", "-o", "-", "v1.str", "v2.str", "v3.str"}));
        uitest::WriteFile(w.dir.filePath(QStringLiteral("filled3.csv")), filledIn(QStringLiteral("todo.csv")));
        fill(QStringLiteral("filled3.csv"), QStringLiteral("w3.str"), QStringLiteral("w3f.str"),
             QStringLiteral("v3.str"));
        QCOMPARE(uitest::ReadFile(w.dir.filePath(QStringLiteral("w3f.str"))),
                 uitest::CliOutput(w.dir.path(),
                                   {"fill", "--todo", "filled3.csv", "--original", "v3.str", "-o", "-", "w3.str"}));
        // Each entry went with its own: the ID's two entries in the new original's order.
        QCOMPARE(uitest::ReadFile(w.dir.filePath(QStringLiteral("w3f.str"))),
                 StrBytes({{"DUP", "T:しめておく"}, {"DUP", "T:あけておく"}, {"X", "Back"}, {"Y", "T:新規"}}));
    }

    void a_carry_that_keeps_nothing_of_a_translation_of_the_same_ids_says_so() {
        Window w;
        w.DropStr(QStringLiteral("old.str"), kOld);
        w.DropStr(QStringLiteral("new.str"), kNew);
        const QString translation =
            uitest::WriteFile(w.dir.filePath(QStringLiteral("old_ja.str")), StrBytes(kTranslation));
        w.dialogs.Forget();
        w.dialogs.openAnswers.push_back(ui::OpenAnswer{translation, 0});
        w.dialogs.openAnswers.push_back(ui::OpenAnswer{translation, 0}); // the translation as its own original
        w.dialogs.saveAnswers.push_back(ui::SaveAnswer{w.dir.filePath(QStringLiteral("new_ja.str")), 0});
        w.Find<QAction>("Carry")->trigger();
        QCOMPARE(
            w.dialogs.events.back(),
            QStringLiteral("確認:書込：5 引継：0 未翻訳：5 候補：0\n引継：0 — 翻訳とその原文の指定を確かめてください"));
    }

    // The save prompt's check box, off at first: checked, the same text's translation under another ID is written
    // in, the row still to translate; the choice is offered again for the rest of the run.
    void the_save_prompt_offers_to_put_exact_suggestions_in() {
        Window w;
        w.DropStr(QStringLiteral("old.str"), {{"A", "はい"}, {"B", "ファイルを開く"}});
        w.DropStr(QStringLiteral("new.str"), {{"A", "はい"}, {"B", "ファイルを開く！"}, {"C", "はい"}});
        const QString translation =
            uitest::WriteFile(w.dir.filePath(QStringLiteral("old_en.str")), StrBytes({{"A", "Yes"}, {"B", "Open"}}));
        const QString out = w.dir.filePath(QStringLiteral("new_en.str"));
        for (const bool checked : {true, false}) {
            w.dialogs.Forget();
            w.dialogs.openAnswers = {ui::OpenAnswer{translation, 0}, ui::OpenAnswer{w.dir.filePath("old.str"), 0}};
            w.dialogs.saveAnswers = {ui::SaveAnswer{out, 0, checked}};
            w.Find<QAction>("Carry")->trigger();
            const ui::SaveRequest& asked = w.dialogs.saveRequests.front();
            QCOMPARE(asked.option, QStringLiteral("完全一致の候補を訳文に入れる"));
            QCOMPARE(asked.optionChecked, !checked); // off at first, then as left the time before
            QCOMPARE(uitest::ReadFile(out),
                     StrBytes({{"A", "Yes"}, {"B", "ファイルを開く！"}, {"C", checked ? "Yes" : "はい"}}));
            QCOMPARE(w.dialogs.events.back(), QStringLiteral("確認:書込：3 引継：1 未翻訳：2 候補：2"));
        }
    }
};

QTEST_MAIN(uMainCarryTest)
#include "uMainCarry_test.moc"
