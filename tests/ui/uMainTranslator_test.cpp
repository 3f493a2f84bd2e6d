/*
 * Runs the review, fill and carry actions of the main window with scripted prompts and compares
 * what they show and write with what velbrook-cli gives for the same files. Each test writes small
 * files into the window's folder, queues the answers to the prompts in the order they will come,
 * triggers the action, then checks the recorded events, the requests and the bytes written. The
 * command line runs in that same folder, so it can name the files without a path. The files a
 * carry writes are fed into a fill, which covers the whole round trip through PO and XLIFF.
 */
#include "AnsiCodePage.h"
#include "FindingsList.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <cstring>

using uitest::Entries;
using uitest::StrBytes;
using uitest::Window;

namespace {

std::string Sj(const char* utf8) {
    return uitest::Ansi(utf8);
}

// What velbrook-cli writes to standard output with `args`, run in `folder`; review exits 1 with findings.
std::string Cli(const QString& folder, const QStringList& args) {
    return uitest::CliOutput(folder, args, 1);
}

// Gives back the full path, which the prompts need; the command line uses the bare `name`.
QString File(Window& w, const QString& name, const std::string& bytes) {
    return uitest::WriteFile(w.dir.filePath(name), bytes);
}

// The number of the current row of the list.
std::uint32_t CurrentNumber(Window& w) {
    // Uses the row of the view directly as a position in Rows(), which holds only while the list
    // is neither filtered nor reordered. 0 stands for no current row, as the numbers start at 1.
    const QModelIndex current = w.Find<QTableView>("LstView")->currentIndex();
    return current.isValid() ? w.window->Rows().at(static_cast<std::size_t>(current.row())).Number : 0;
}

// Each entry serves one case of the review: a placeholder that gets lost, a text left as it was, a
// text that may stay the same, and an entry the translation lacks.
const Entries kOriginal{{"a", "%d 個"}, {"b", "はい"}, {"c", "OK"}, {"gone", "消えた"}};

} // namespace

// Each test has a Window and folder of its own, so a listing of the folder holds nothing from
// another test.
class uMainTranslatorTest : public QObject {
    Q_OBJECT

private slots:
    // The review's findings go to the list of the "注意 N 件" note; a finding chosen selects the row of its ID, or
    // for an ID the translation lacks the row of the number it names.
    void review_lists_its_findings_and_a_chosen_one_selects_its_row() {
        Window w;
        w.DropStr(QStringLiteral("new.str"), kOriginal);
        // "A" is matched with "a" of the original, so case does not matter for IDs, and the
        // finding keeps the translation's spelling. "OK" equals its original yet is not reported,
        // unlike はい.
        const QString translation = File(w, "tr.str", StrBytes({{"A", "items"}, {"b", "はい"}, {"c", "OK"}}));
        w.dialogs.Forget();
        w.dialogs.openAnswers.push_back(ui::OpenAnswer{translation, 0});
        w.Find<QAction>("Review")->trigger();
        QCOMPARE(w.dialogs.events, QStringList({"open prompt", "beep", "確認:注意 3 件"}));
        QCOMPARE(w.dialogs.openRequests.front().title, QStringLiteral("確認する翻訳ファイルの指定"));
        QCOMPARE(w.Find<QPushButton>("BtnFindings")->text(), QStringLiteral("注意 3 件"));

        auto* list = w.window->findChild<ui::FindingsList*>();
        QVERIFY(list && list->isVisible());
        auto* view = list->findChild<QTableView*>(QStringLiteral("LstFindings"));
        const QAbstractItemModel* model = view->model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("識別"));
        const auto row = [model](int r) {
            return QStringList{model->index(r, 0).data().toString(), model->index(r, 1).data().toString(),
                               model->index(r, 2).data().toString()};
        };
        // The first column is the line in tr.str for an entry that exists there, 4 for A and 7 for
        // b. For "gone", which has no line in that file, it is the row number instead.
        QCOMPARE(row(0), QStringList({"4", "A", "原文の %d が訳文にありません"}));
        QCOMPARE(row(1), QStringList({"7", "b", "未翻訳です（原文と同じ）"}));
        QCOMPARE(row(2), QStringList({"4", "gone", "翻訳にありません"})); // the row's number

        // The rows are in ID order (a, b, c, gone): numbers 1 to 4.
        list->ChooseFinding(1);
        QCOMPARE(CurrentNumber(w), 2u);
        list->ChooseFinding(2);
        QCOMPARE(CurrentNumber(w), 4u);
        // A real click does the same as ChooseFinding(). Finding 0 names "A" and selects the row
        // of "a", so the lookup ignores case too.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(0, 2)).center());
        QCOMPARE(CurrentNumber(w), 1u);

        // The CLI finds the same against the same original.
        const std::string cli = Cli(w.dir.path(), {"review", "--original", "new.str", "tr.str"});
        QCOMPARE(cli, std::string("tr.str:4: A: 原文の %d が訳文にありません\n"
                                  "tr.str:7: b: 未翻訳です（原文と同じ）\n"
                                  "new.str:13: gone: 翻訳にありません\n"));

        // A faithful translation: no note.
        const QString good =
            File(w, "good.str", StrBytes({{"a", "%d items"}, {"b", "Yes"}, {"c", "OK"}, {"gone", "x"}}));
        w.dialogs.Forget();
        w.dialogs.openAnswers.push_back(ui::OpenAnswer{good, 0});
        w.Find<QAction>("Review")->trigger();
        QCOMPARE(w.dialogs.events, QStringList({"open prompt", "beep", "確認:注意 0 件"}));
        // With no findings the button of the earlier review must go, or it would still offer the
        // old list.
        QVERIFY(w.Find<QPushButton>("BtnFindings")->isHidden());
    }

    // Choose the CSV, the translation, where to save: the translation with the filled texts, as velbrook-cli fill.
    void fill_saves_the_filled_translation_as_the_cli_does() {
        Window w;
        const QString translation = File(w, "tr.str", StrBytes({{"a", "開く"}, {"b", "%d 個"}, {"c", "閉じる"}}));
        // The first text is quoted because it contains a comma. The 訳文 of c is left blank, so c
        // must keep the text it has in the translation.
        const QString csv =
            File(w, "todo.csv", Sj("識別,現テキスト,訳文\r\na,開く,\"Open, now\"\r\nb,%d 個,items\r\nc,閉じる,\r\n"));
        const QString original = File(w, "orig.str", StrBytes({{"a", "開く"}, {"b", "%d 個"}, {"c", "閉じる"}}));
        const QString out = w.dir.filePath(QStringLiteral("out.str"));
        // The prompts come in this order: the list, the translation to fill, its original. The
        // answers must be queued the same way.
        w.dialogs.openAnswers = {ui::OpenAnswer{csv, 0}, ui::OpenAnswer{translation, 0}, ui::OpenAnswer{original, 0}};
        w.dialogs.saveAnswers = {ui::SaveAnswer{out, 0}};
        w.Find<QAction>("Fill")->trigger();
        // Three entries are written and two of them are filled, a and b; the blank c counts in
        // none of the other figures.
        QCOMPARE(w.dialogs.events, QStringList({"open prompt", "open prompt", "open prompt", "save prompt", "beep",
                                                "確認:書込：3 反映：2 反映済：0 未確定：0"}));
        QCOMPARE(w.dialogs.openRequests[0].title, QStringLiteral("取り込む未翻訳一覧の指定"));
        QCOMPARE(w.dialogs.openRequests[1].title, QStringLiteral("訳文を取り込む翻訳ファイルの指定"));
        // A to-do list too goes back through the original, as a PO or an XLIFF does.
        QCOMPARE(w.dialogs.openRequests[2].title, QStringLiteral("翻訳の原文ファイルの指定"));
        QCOMPARE(w.dialogs.saveRequests[0].title, QStringLiteral("訳文を取り込んだ翻訳の保存"));
        QVERIFY(w.dialogs.saveRequests[0].confirmOverwrite);
        // The command line writes to standard output with "-o -", so both results can be compared
        // byte for byte without a second file.
        QCOMPARE(uitest::ReadFile(out),
                 Cli(w.dir.path(), {"fill", "--todo", "todo.csv", "--original", "orig.str", "-o", "-", "tr.str"}));
        QCOMPARE(uitest::ReadFile(out), StrBytes({{"a", "Open, now"}, {"b", "items"}, {"c", "閉じる"}}));
        // The dropped %d is noted, with the CSV's line.
        QCOMPARE(w.Find<QPushButton>("BtnFindings")->text(), QStringLiteral("注意 1 件"));
    }

    void a_refused_csv_shows_its_line_and_writes_nothing() {
        Window w;
        const QString translation = File(w, "tr.str", StrBytes({{"a", "開く"}}));
        const QString csv = File(w, "todo.csv", Sj("識別,現テキスト,訳文\r\na,開く,Open\r\nz,閉じる,Close\r\n"));
        // Listed after the input files are written, so any file that appears later comes from the
        // fill.
        const QStringList before = QDir(w.dir.path()).entryList(QDir::Files);
        w.dialogs.openAnswers = {ui::OpenAnswer{csv, 0}, ui::OpenAnswer{translation, 0},
                                 ui::OpenAnswer{translation, 0}};
        w.dialogs.saveAnswers = {ui::SaveAnswer{w.dir.filePath(QStringLiteral("out.str")), 0}};
        w.Find<QAction>("Fill")->trigger();
        // Three open prompts and the error message: the list is refused before the save prompt is
        // reached. The first row, which is valid, is not written either.
        QCOMPARE(w.dialogs.events.size(), 4);
        QCOMPARE(w.dialogs.messages.back().kind, ui::MessageKind::Error);
        QCOMPARE(w.dialogs.messages.back().text,
                 QStringLiteral("todo.csv:3: 識別「z」のこのテキストの項目が原文にありません"));
        QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files), before);
    }

    void cancel_in_any_fill_prompt_writes_nothing() {
        // `answered` is the number of prompts answered before one is cancelled. At 0 to 2 that is
        // one of the open prompts, at 3 the save prompt, as the queue for opening is then
        // complete.
        for (int answered = 0; answered < 4; ++answered) {
            Window w;
            const QString translation = File(w, "tr.str", StrBytes({{"a", "開く"}}));
            const QString csv = File(w, "todo.csv", Sj("識別,現テキスト,訳文\r\na,開く,Open\r\n"));
            const QStringList before = QDir(w.dir.path()).entryList(QDir::Files);
            // The translation serves as its own original here, since its text is the one the CSV
            // names.
            const std::vector<ui::OpenAnswer> opens{{csv, 0}, {translation, 0}, {translation, 0}};
            for (int i = 0; i < answered && i < 3; ++i)
                w.dialogs.openAnswers.push_back(opens[static_cast<std::size_t>(i)]);
            w.Find<QAction>("Fill")->trigger();
            // The answered prompts and the cancelled one: with 2 answered there are 3 events, and
            // no message follows.
            QCOMPARE(w.dialogs.events.size(), answered + 1);
            QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files), before);
        }
    }

    // After the carry's save, its to-do list is offered beside the carried file; the CSV type chosen is offered
    // first next time, in every CSV save prompt.
    void carry_offers_its_todo_list_beside_the_carried_file() {
        Window w;
        w.DropStr(QStringLiteral("old.str"), {{"a", "開く"}, {"b", "閉じる"}});
        // One entry of each kind: a is unchanged and keeps its translation, b has a new text and c
        // is new. That gives the counts 3 written, 1 carried and 2 to translate.
        w.DropStr(QStringLiteral("new.str"), {{"a", "開く"}, {"b", "閉じる、全部"}, {"c", "新規"}});
        const QString translation = File(w, "old_ja.str", StrBytes({{"a", "Open"}, {"b", "Close"}}));
        const QString out = w.dir.filePath(QStringLiteral("new_ja.str"));
        const QString todo = w.dir.filePath(QStringLiteral("todo.csv"));
        w.dialogs.Forget();
        w.dialogs.openAnswers = {ui::OpenAnswer{translation, 0}, ui::OpenAnswer{w.dir.filePath("old.str"), 0}};
        // The number is the position in the prompt's list of file types. 1 chooses CSV in UTF-8
        // for the to-do list.
        w.dialogs.saveAnswers = {ui::SaveAnswer{out, 0}, ui::SaveAnswer{todo, 1}};
        w.Find<QAction>("Carry")->trigger();
        QCOMPARE(w.dialogs.saveRequests.size(), 2u);
        // Refers into the recorded requests, so it is to be used only before the next Forget().
        const ui::SaveRequest& asked = w.dialogs.saveRequests[1];
        QCOMPARE(asked.title, QStringLiteral("未翻訳一覧の保存"));
        // The name offered comes from the carried file: new_ja.str gives new_ja_todo.csv in the
        // same folder.
        QCOMPARE(asked.fileName, w.dir.filePath(QStringLiteral("new_ja_todo.csv")));
        QCOMPARE(asked.filters,
                 QStringList({"CSVファイル（Shift_JIS）(*.csv)", "CSVファイル（UTF-8）(*.csv)",
                              "POファイル・全項目（gettext）(*.po)",
                              "XLIFFファイル・全項目（XLIFF 1.2）(*.xlf *.xliff)", "全てのファイル(*.*)"}));
        QVERIFY(asked.confirmOverwrite);
        QCOMPARE(w.dialogs.events.back(), QStringLiteral("確認:書込：3 引継：1 未翻訳：2 候補：0"));
        QCOMPARE(uitest::ReadFile(todo), Cli(w.dir.path(), {"carry", "--translation", "old_ja.str", "old.str",
                                                            "new.str", "--todo", "-", "--csv-encoding", "utf-8"}));
        // These are the bytes of the UTF-8 byte order mark, which the CSV in this encoding begins
        // with.
        QVERIFY(uitest::ReadFile(todo).starts_with("\xEF\xBB\xBF"));

        // UTF-8 chosen last: offered first in the CSV export.
        w.dialogs.Forget();
        w.Find<QAction>("CSV1")->trigger();
        QCOMPARE(w.dialogs.saveRequests.back().filters.front(), QStringLiteral("CSVファイル（UTF-8）(*.csv)"));
        // The last choice is remembered by moving it to the front of the list, so the index stays
        // 0 while the first type has changed.
        QCOMPARE(w.dialogs.saveRequests.back().filterIndex, 0);

        // Cancelled, the to-do list is skipped and the counts still shown.
        w.dialogs.Forget();
        w.dialogs.openAnswers = {ui::OpenAnswer{translation, 0}, ui::OpenAnswer{w.dir.filePath("old.str"), 0}};
        w.dialogs.saveAnswers = {ui::SaveAnswer{out, 0}};
        // The list from the first carry must go, or its presence would hide whether the cancelled
        // prompt wrote one.
        QFile::remove(todo);
        w.Find<QAction>("Carry")->trigger();
        QCOMPARE(w.dialogs.events, QStringList({"open prompt", "open prompt", "save prompt", "beep", "save prompt",
                                                "確認:書込：3 引継：1 未翻訳：2 候補：0"}));
        QVERIFY(!QFile::exists(todo));
    }

    // The to-do prompt's PO and XLIFF types write what velbrook-cli carry --po and --xliff write; the fill takes
    // them back, asking for the new original (the last file merged is offered), as velbrook-cli fill --original.
    void carry_and_fill_through_po_and_xliff_as_the_cli_does() {
        const struct {
            int filterIndex;
            const char* file;
            const char* option;
            const char* from;
            const char* to;
        } kinds[] = {
            {2, "todo.po", "--po", "msgstr \"\"\n\n", "msgstr \"New\"\n\n"},
            {3, "todo.xlf", "--xliff", "<target state=\"needs-translation\"></target>",
             "<target state=\"translated\">New</target>"},
        };
        for (const auto& k : kinds) {
            Window w;
            // The ID d occurs twice with the same text but with two translations. Matching by ID
            // and text alone could not tell them apart, so "Same 1" and "Same 2" must keep their
            // order through the carry and the fill.
            w.DropStr(QStringLiteral("old.str"), {{"a", "開く"}, {"d", "同じ"}, {"d", "同じ"}});
            w.DropStr(QStringLiteral("new.str"), {{"a", "開く"}, {"c", "新規"}, {"d", "同じ"}, {"d", "同じ"}});
            const QString translation =
                File(w, "old_ja.str", StrBytes({{"a", "Open"}, {"d", "Same 1"}, {"d", "Same 2"}}));
            const QString out = w.dir.filePath(QStringLiteral("new_ja.str"));
            const QString todo = w.dir.filePath(QString::fromLatin1(k.file));
            w.dialogs.Forget();
            w.dialogs.openAnswers = {ui::OpenAnswer{translation, 0}, ui::OpenAnswer{w.dir.filePath("old.str"), 0}};
            w.dialogs.saveAnswers = {ui::SaveAnswer{out, 0}, ui::SaveAnswer{todo, k.filterIndex}};
            w.Find<QAction>("Carry")->trigger();
            QCOMPARE(w.dialogs.saveRequests.size(), 2u);
            const std::string written = uitest::ReadFile(todo);
            QCOMPARE(written, Cli(w.dir.path(), {"carry", "--translation", "old_ja.str", "old.str", "new.str",
                                                 QString::fromLatin1(k.option), "-"}));
            // The kind chosen is offered first next time.
            w.dialogs.Forget();
            w.dialogs.openAnswers = {ui::OpenAnswer{translation, 0}, ui::OpenAnswer{w.dir.filePath("old.str"), 0}};
            // No answer for the to-do prompt: it only has to show which type it offers. The file
            // written before stays as it was and is edited below.
            w.dialogs.saveAnswers = {ui::SaveAnswer{out, 0}};
            w.Find<QAction>("Carry")->trigger();
            QCOMPARE(w.dialogs.saveRequests.back().filterIndex, k.filterIndex);
            QVERIFY(w.dialogs.saveRequests.back().fileName.endsWith(QString::fromLatin1(k.file).mid(4)));

            std::string edited = written;
            // The first empty target is that of c, the only entry without a translation. In the PO
            // the blank line in the pattern matters: the msgstr of the header is empty in its
            // first line too, but goes on with the header's fields.
            const std::size_t at = edited.find(k.from);
            QVERIFY(at != std::string::npos);
            edited.replace(at, std::strlen(k.from), k.to);
            uitest::WriteFile(todo, edited);
            const QString filled = w.dir.filePath(QStringLiteral("filled.str"));
            w.dialogs.Forget();
            w.dialogs.openAnswers = {ui::OpenAnswer{todo, 0}, ui::OpenAnswer{out, 0},
                                     ui::OpenAnswer{w.dir.filePath("new.str"), 0}};
            w.dialogs.saveAnswers = {ui::SaveAnswer{filled, 0}};
            w.Find<QAction>("Fill")->trigger();
            // Of the four entries only c gets a new text; a and both d already have the text the
            // file brings, so they count as 反映済.
            QCOMPARE(w.dialogs.events, QStringList({"open prompt", "open prompt", "open prompt", "save prompt", "beep",
                                                    "確認:書込：4 反映：1 反映済：3 未確定：0"}));
            QCOMPARE(w.dialogs.openRequests[2].title, QStringLiteral("翻訳の原文ファイルの指定"));
            QCOMPARE(w.dialogs.openRequests[2].fileName, w.dir.filePath(QStringLiteral("new.str")));
            QCOMPARE(uitest::ReadFile(filled), Cli(w.dir.path(), {"fill", "--todo", QString::fromLatin1(k.file),
                                                                  "--original", "new.str", "-o", "-", "new_ja.str"}));
            // The order is that of the old translation, with the new entry at the end, although c
            // comes second in new.str.
            QCOMPARE(uitest::ReadFile(filled),
                     StrBytes({{"a", "Open"}, {"d", "Same 1"}, {"d", "Same 2"}, {"c", "New"}}));
        }
    }
};

QTEST_MAIN(uMainTranslatorTest)
#include "uMainTranslator_test.moc"
