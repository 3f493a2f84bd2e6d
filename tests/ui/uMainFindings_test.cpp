#include "EInOutError.h"
#include "Merge.h"
#include "UiTestSupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using uitest::Window;

namespace {

// Three findings: the count (line 2) says 4 entries where 2 are read; "ＫＥＹ" (line 4) and "ｋｅｙ" (line 10) are
// one ID to the merge, which ignores the case of full-width letters too; a TAB after ID (line 7) drops an entry.
const std::string kOdd = uitest::Ansi("TXT\r\nNumStrings 4\r\n"
                                      "StringInfo\r\n\tID     \"ＫＥＹ\"\r\n\tValue  \"1\"\r\n"
                                      "StringInfo\r\n\tID\t\"x\"\r\n\tValue  \"2\"\r\n"
                                      "StringInfo\r\n\tID     \"ｋｅｙ\"\r\n\tValue  \"3\"\r\n");

QPushButton* Note(Window& w) {
    return w.Find<QPushButton>("BtnFindings");
}

QWidget* FindingsWindow(Window& w) {
    return w.window->findChild<QWidget*>(QStringLiteral("fmFindings"));
}

QList<int> ListedLines(Window& w) {
    QList<int> lines;
    const QAbstractItemModel* model = FindingsWindow(w)->findChild<QTableView*>(QStringLiteral("LstFindings"))->model();
    for (int r = 0; r < model->rowCount(); ++r)
        lines << model->index(r, 0).data().toInt();
    return lines;
}

QString Drop(Window& w, const QString& name, const std::string& bytes) {
    const QString path = uitest::WriteFile(w.dir.filePath(name), bytes);
    uitest::DropFiles(*w.window, {path});
    return path;
}

// Makes the window's findings pass wait until the promise returned is kept, then find one thing.
std::shared_ptr<std::promise<void>> HoldBackPass(Window& w) {
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    w.window->SetFindingsPass([released](const std::string&) {
        released.wait();
        return std::vector<strio::Finding>{{3, strio::Finding::Kind::InvalidBytes, "bad"}};
    });
    return release;
}

} // namespace

class uMainFindingsTest : public QObject {
    Q_OBJECT

private slots:
    void a_file_with_findings_gets_a_note_that_lists_them() {
        Window w;
        const QString path = Drop(w, QStringLiteral("odd.str"), kOdd);

        // The merge and its box as without the pass.
        table::ComparisonTable expected;
        strio::StrList list;
        strio::LoadStrFile(path.toStdString(), list);
        const table::MergeCounts counts = table::MergeStrings(expected, std::move(list));
        QCOMPARE(w.dialogs.events, QStringList({"beep", "確認:" + QString::fromStdString(table::SummaryText(counts))}));
        QCOMPARE(w.window->Rows().size(), expected.size());

        QTRY_VERIFY(Note(w)->isVisible());
        QCOMPARE(Note(w)->text(), QStringLiteral("注意 3 件"));
        QVERIFY(!FindingsWindow(w) || !FindingsWindow(w)->isVisible());
        QTest::mouseClick(Note(w), Qt::LeftButton);
        QWidget* findings = FindingsWindow(w);
        QVERIFY(findings && findings->isVisible() && findings->isWindow());
        QVERIFY(!findings->isModal());
        QCOMPARE(findings->windowTitle(), QStringLiteral("注意 — odd.str"));
        QCOMPARE(ListedLines(w), QList<int>({2, 4, 7}));
        const QAbstractItemModel* model = findings->findChild<QTableView*>(QStringLiteral("LstFindings"))->model();
        QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("ID「ＫＥＹ」が 2 回あります（4, 10 行目）"));
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("行"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("内容"));
    }

    void the_note_is_replaced_by_the_next_drop_and_cleared_by_clear() {
        Window w;
        Drop(w, QStringLiteral("odd.str"), kOdd);
        QTRY_VERIFY(Note(w)->isVisible());
        QTest::mouseClick(Note(w), Qt::LeftButton);
        QAbstractItemModelTester tester(
            FindingsWindow(w)->findChild<QTableView*>(QStringLiteral("LstFindings"))->model(),
            QAbstractItemModelTester::FailureReportingMode::QtTest);

        Drop(w, QStringLiteral("one.str"), "TXT\r\nNumStrings 2\r\nStringInfo\r\n\tID     \"A\"\r\n\tValue  \"1\"\r\n");
        QTRY_COMPARE(Note(w)->text(), QStringLiteral("注意 1 件"));
        QCOMPARE(FindingsWindow(w)->windowTitle(), QStringLiteral("注意 — one.str"));
        QCOMPARE(ListedLines(w), QList<int>({2}));

        w.DropStr(QStringLiteral("clean.str"), {{"A", "1"}});
        QVERIFY(Note(w)->isHidden());
        QVERIFY(!FindingsWindow(w)->isVisible());

        Drop(w, QStringLiteral("odd.str"), kOdd);
        QTRY_VERIFY(Note(w)->isVisible());
        QTest::mouseClick(w.Find<QPushButton>("BtnClear"), Qt::LeftButton);
        QVERIFY(Note(w)->isHidden());
    }

    void a_findings_pass_that_fails_costs_the_note_not_the_merge_data() {
        QTest::addColumn<int>("failure");
        QTest::newRow("I/O error") << 0;
        QTest::newRow("out of memory") << 1;
    }

    void a_findings_pass_that_fails_costs_the_note_not_the_merge() {
        QFETCH(int, failure);
        Window w;
        Drop(w, QStringLiteral("odd.str"), kOdd);
        QTRY_VERIFY(Note(w)->isVisible());
        w.dialogs.Forget();
        auto ran = std::make_shared<std::atomic<bool>>(false);
        w.window->SetFindingsPass([failure, ran](const std::string&) -> std::vector<strio::Finding> {
            *ran = true;
            if (failure == 0)
                throw strio::EInOutError(5);
            throw std::bad_alloc();
        });

        w.DropStr(QStringLiteral("next.str"), {{"ＫＥＹ", "changed"}, {"new", "1"}});
        QCOMPARE(w.dialogs.events, QStringList({"beep", "確認:読込：2 追加：1 更新:1 同一：0"}));
        QCOMPARE(w.window->Rows().size(), 3u);
        QTRY_VERIFY(*ran);
        QTest::qWait(50);             // the failed pass's report
        QVERIFY(Note(w)->isHidden()); // the former file's note is gone with its drop
        QCOMPARE(w.dialogs.events.size(), 2);
    }

    // The summary box comes when the rows are merged, not when the pass is done; the note follows on its own.
    void the_summary_box_does_not_wait_for_the_findings() {
        Window w;
        const std::shared_ptr<std::promise<void>> release = HoldBackPass(w);
        w.DropStr(QStringLiteral("a.str"), {{"A", "1"}});
        QCOMPARE(w.dialogs.events, QStringList({"beep", "確認:読込：1 追加：1 更新:0 同一：0"}));
        QVERIFY(Note(w)->isHidden());
        release->set_value();
        QTRY_VERIFY(Note(w)->isVisible());
        QCOMPARE(Note(w)->text(), QStringLiteral("注意 1 件"));
    }

    // A pass whose findings are no longer wanted is told to stop, and the window waits for it only that long;
    // what it gives is never shown.
    void a_pass_no_longer_wanted_is_stopped_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("a later drop") << 0;
        QTest::newRow("Clear") << 1;
        QTest::newRow("the window closed") << 2;
    }

    void a_pass_no_longer_wanted_is_stopped() {
        QFETCH(int, how);
        Window w;
        auto sawStop = std::make_shared<std::atomic<bool>>(false);
        w.window->SetFindingsPass(
            ui::TfmMain::StoppableFindingsPass([sawStop](const std::string& path, const std::atomic<bool>& stop) {
                std::vector<strio::Finding> found;
                if (path.ends_with("slow.str")) {
                    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                    while (!stop && std::chrono::steady_clock::now() < giveUp)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    *sawStop = stop.load();
                    found.push_back({3, strio::Finding::Kind::InvalidBytes, "bad"});
                }
                return found;
            }));
        w.DropStr(QStringLiteral("slow.str"), {{"A", "1"}});
        const auto start = std::chrono::steady_clock::now();
        if (how == 0)
            w.DropStr(QStringLiteral("quick.str"), {{"A", "2"}});
        else if (how == 1)
            QTest::mouseClick(w.Find<QPushButton>("BtnClear"), Qt::LeftButton);
        else
            w.window.reset();
        QVERIFY(*sawStop);
        QVERIFY(std::chrono::steady_clock::now() - start < std::chrono::seconds(2));
        if (how == 2)
            return;
        QTest::qWait(50);
        QVERIFY(Note(w)->isHidden());
        QCOMPARE(w.window->Rows().size(), how == 0 ? 1u : 0u);
    }

    // A file refused by the format check leaves the rows as they were, and the pending note of their file comes.
    void a_refused_file_leaves_the_pending_note() {
        Window w;
        const std::shared_ptr<std::promise<void>> release = HoldBackPass(w);
        w.DropStr(QStringLiteral("a.str"), {{"A", "1"}});
        Drop(w, QStringLiteral("not.str"), "no STR file\r\n");
        QCOMPARE(w.dialogs.events.last(), QStringLiteral("警告:STRファイルではありません"));
        release->set_value();
        QTRY_VERIFY(Note(w)->isVisible());
        QCOMPARE(Note(w)->text(), QStringLiteral("注意 1 件"));
    }

    // A file saved as UTF-8 is merged as Shift_JIS all the same, and its note says so first; with a byte order mark
    // it is refused, and the box says why.
    void a_file_saved_as_utf8_is_named_as_such() {
        const QString sentence =
            QStringLiteral("UTF-8 で保存されたファイルのようです（Shift_JIS で保存し直してください）");
        const std::string utf8 = "TXT\r\nNumStrings 1\r\nStringInfo\r\n\tID     \"a\"\r\n\tValue  \"りんご\"\r\n";
        Window w;
        Drop(w, QStringLiteral("utf8.str"), utf8);
        QCOMPARE(w.dialogs.events.last(), QStringLiteral("確認:読込：1 追加：1 更新:0 同一：0"));
        QTRY_VERIFY(Note(w)->isVisible());
        QTest::mouseClick(Note(w), Qt::LeftButton);
        const QAbstractItemModel* model =
            FindingsWindow(w)->findChild<QTableView*>(QStringLiteral("LstFindings"))->model();
        QCOMPARE(model->index(0, 0).data().toInt(), 1);
        QCOMPARE(model->index(0, 1).data().toString(), sentence);

        w.dialogs.Forget();
        Drop(w, QStringLiteral("bom.str"), "\xEF\xBB\xBF" + utf8);
        QCOMPARE(w.dialogs.events, QStringList({"beep", "警告:STRファイルではありません\n" + sentence}));
        QCOMPARE(w.window->Rows().size(), 1u);
    }

    // No note was there when Tab order was first settled; once shown it follows Clear, and Space opens the list.
    void the_note_is_reached_by_keyboard() {
        Window w;
        Drop(w, QStringLiteral("odd.str"), kOdd);
        QTRY_VERIFY(Note(w)->isVisible());
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        w.Find<QPushButton>("BtnClear")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Note(w));
        QTest::keyClick(Note(w), Qt::Key_Space);
        QTRY_VERIFY(FindingsWindow(w) && FindingsWindow(w)->isVisible());
    }
};

QTEST_MAIN(uMainFindingsTest)
#include "uMainFindings_test.moc"
