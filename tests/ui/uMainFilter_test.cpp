/*
 * Drives the main window's list through its filter bar (a state box and a search field) and checks
 * what the user then sees: the rows and their order, the row count, copies, saving, F3 and
 * keyboard focus. Most tests start from the same five rows, made by merging two small files in a
 * fixed order, then change the filter and read the result back from the view's model. The window's
 * full row set is checked apart from that, because filtering must hide rows without removing them.
 * Message boxes and beeps are recorded in the window's `dialogs`, so a test can also assert that
 * nothing was reported.
 */
#include "UiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using uitest::Entries;
using uitest::StrBytes;
using uitest::Window;

namespace {

// Each ID covers one outcome of the merge. IDS_B differs only in hiragana against katakana and
// IDS_E only in letter case, yet both count as 更新: the merge compares texts exactly, while the
// search ignores case.
const Entries kOld{{"IDS_A", "りんご"}, {"IDS_B", "みかん"}, {"IDS_C", "ぶどう"}, {"IDS_E", "Apple Pie"}};
const Entries kNew{{"IDS_A", "りんご"}, {"IDS_B", "ミカン"}, {"IDS_D", "もも"}, {"IDS_E", "apple pie"}};
// After both: IDS_A 同一, IDS_B 更新, IDS_C (gone), IDS_E 更新, IDS_D 追加, in this order.

void DropBoth(Window& w) {
    // The order matters: the second drop decides each row's state, and the first supplies the
    // previous texts. The merges' own beeps and boxes are forgotten at the end, so that later
    // checks of `events` see only what the test itself caused.
    w.DropStr(QStringLiteral("old.str"), kOld);
    w.DropStr(QStringLiteral("new.str"), kNew);
    w.dialogs.Forget();
}

QTableView* List(Window& w) {
    return w.Find<QTableView>("LstView");
}

// The IDs of the rows the list shows, top to bottom.
QStringList ShownIds(Window& w) {
    // Read from the view's model, not from the window's `Rows()`, so the result reflects both
    // filter and sort. Column 2 holds the ID.
    QStringList ids;
    const QAbstractItemModel* model = List(w)->model();
    for (int r = 0; r < model->rowCount(); ++r)
        ids << model->index(r, 2).data().toString();
    return ids;
}

// Sets the state first, then the search text. Leaving out `state` puts the box back to すべて, so a
// call with only a search also lifts an earlier state filter.
void Filter(Window& w, const QString& search, const QString& state = QStringLiteral("すべて")) {
    QComboBox* states = w.Find<QComboBox>("CmbState");
    const int choice = states->findText(state);
    // `findText` gives -1 for an unknown state, and setting that index would just empty the box. A
    // failed QVERIFY here records the failure but returns only from this helper, not from the
    // calling test.
    QVERIFY(choice >= 0);
    states->setCurrentIndex(choice);
    w.Find<QLineEdit>("EdtSearch")->setText(search);
}

QString RowCount(Window& w) {
    return w.Find<QLabel>("LblRows")->text();
}

QString CurrentId(Window& w) {
    // The current cell may be in any column, so the ID is taken from column 2 of the same row.
    // Without a current row the result is an empty string.
    const QModelIndex current = List(w)->currentIndex();
    return current.isValid() ? current.siblingAtColumn(2).data().toString() : QString();
}

void Activate(Window& w) {
    // Shortcuts and focus checks depend on the window being active, and activation is
    // asynchronous, hence the wait.
    w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
}

void Trigger(Window& w, const char* action) {
    w.Find<QAction>(action)->trigger();
}

QString Clipboard() {
    return QGuiApplication::clipboard()->text();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in `_data` supplies the rows for the
// test of the same name. Each test builds its own `Window`, so filter, sort and rows never carry
// over.
class uMainFilterTest : public QObject {
    Q_OBJECT

private slots:
    void the_list_shows_the_rows_that_pass_the_filter_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("count");
        // IDS_D comes last although its ID sorts before IDS_E: rows keep the order in which they
        // were first merged, and IDS_D arrived with the second file. Unfiltered, the label gives
        // only the total.
        QTest::newRow("no filter") << ""
                                   << "すべて" << QStringList{"IDS_A", "IDS_B", "IDS_C", "IDS_E", "IDS_D"} << "全 5 行";
        QTest::newRow("追加") << ""
                              << "追加" << QStringList{"IDS_D"} << "表示 1 / 全 5 行";
        QTest::newRow("更新") << ""
                              << "更新" << QStringList{"IDS_B", "IDS_E"} << "表示 2 / 全 5 行";
        QTest::newRow("同一") << ""
                              << "同一" << QStringList{"IDS_A"} << "表示 1 / 全 5 行";
        QTest::newRow("gone from the last file")
            << ""
            << "最後のファイルになし" << QStringList{"IDS_C"} << "表示 1 / 全 5 行";
        QTest::newRow("ID, other case") << "ids_b"
                                        << "すべて" << QStringList{"IDS_B"} << "表示 1 / 全 5 行";
        QTest::newRow("current or previous text, other case") << "APPLE P"
                                                              << "すべて" << QStringList{"IDS_E"} << "表示 1 / 全 5 行";
        // The current text of IDS_B is ミカン, so only its previous text can match here.
        QTest::newRow("previous text only") << "みかん"
                                            << "すべて" << QStringList{"IDS_B"} << "表示 1 / 全 5 行";
        // IDS_A matches by りんご. IDS_B matches by its previous みかん, since its current ミカン has the
        // katakana ン.
        QTest::newRow("hiragana is not katakana") << "ん"
                                                  << "すべて" << QStringList{"IDS_A", "IDS_B"} << "表示 2 / 全 5 行";
        // Both conditions must hold: ん alone finds IDS_A and IDS_B, but only IDS_A is 同一.
        QTest::newRow("search and state") << "ん"
                                          << "同一" << QStringList{"IDS_A"} << "表示 1 / 全 5 行";
        QTest::newRow("nothing found") << "メロン"
                                       << "すべて" << QStringList{} << "表示 0 / 全 5 行";
    }

    void the_list_shows_the_rows_that_pass_the_filter() {
        QFETCH(QString, search);
        QFETCH(QString, state);
        QFETCH(QStringList, ids);
        QFETCH(QString, count);
        Window w;
        QCOMPARE(RowCount(w), QStringLiteral("全 0 行"));
        DropBoth(w);
        Filter(w, search, state);
        QCOMPARE(ShownIds(w), ids);
        QCOMPARE(RowCount(w), count);
        QCOMPARE(w.window->Rows().size(), 5u); // hidden, not removed
        QVERIFY(w.dialogs.events.isEmpty());
    }

    void the_filter_holds_through_sorts_merges_and_clear() {
        Window w;
        DropBoth(w);
        Filter(w, QString(), QStringLiteral("更新"));
        // The first click on a column sorts it ascending, the second descending.
        w.window->LstViewColumnClick(2);
        w.window->LstViewColumnClick(2); // ID, descending
        QCOMPARE(ShownIds(w), QStringList({"IDS_E", "IDS_B"}));

        // Against the rows so far, IDS_A and IDS_D get new texts and IDS_B stays the same, so the
        // 更新 filter, still set, now picks other rows. Had the descending sort survived the merge,
        // IDS_D would come first.
        w.DropStr(QStringLiteral("third.str"), {{"IDS_A", "青りんご"}, {"IDS_B", "ミカン"}, {"IDS_D", "桃"}});
        QCOMPARE(ShownIds(w), QStringList({"IDS_A", "IDS_D"})); // number order again, after the merge
        QCOMPARE(RowCount(w), QStringLiteral("表示 2 / 全 5 行"));

        // Clear empties the rows but leaves the filter set, which is why the label keeps its 表示
        // form even at zero.
        QTest::mouseClick(w.Find<QPushButton>("BtnClear"), Qt::LeftButton);
        QCOMPARE(RowCount(w), QStringLiteral("表示 0 / 全 0 行"));
        // Dropped on an empty table, all four rows are 追加, so the 更新 filter hides every one until
        // it is lifted below.
        w.DropStr(QStringLiteral("old.str"), kOld);
        QCOMPARE(ShownIds(w), QStringList());
        Filter(w, QString(), QStringLiteral("すべて"));
        QCOMPARE(ShownIds(w), QStringList({"IDS_A", "IDS_B", "IDS_C", "IDS_E"}));
        QCOMPARE(RowCount(w), QStringLiteral("全 4 行"));
    }

    void save_writes_every_row_whatever_the_filter() {
        Window w;
        DropBoth(w);
        w.window->LstViewColumnClick(2);
        w.window->LstViewColumnClick(2);
        // Leaves only IDS_E shown, while the file must still hold all five rows.
        Filter(w, QStringLiteral("apple"), QStringLiteral("更新"));
        const QString out = w.dir.filePath(QStringLiteral("out.str"));
        // The answer has to be queued before the click, which asks for the file name and saves at
        // once.
        w.dialogs.saveAnswers.push_back(ui::SaveAnswer{out, 0});
        QTest::mouseClick(w.Find<QPushButton>("BtnSave"), Qt::LeftButton);
        // The filter is ignored but the sort is not: the rows are written in descending ID order,
        // each with its current text.
        QCOMPARE(uitest::ReadFile(out), StrBytes({{"IDS_E", "apple pie"},
                                                  {"IDS_D", "もも"},
                                                  {"IDS_C", "ぶどう"},
                                                  {"IDS_B", "ミカン"},
                                                  {"IDS_A", "りんご"}}));
        QCOMPARE(w.dialogs.events.back(), QStringLiteral("確認:書込：5"));
    }

    void select_all_and_the_copies_take_only_the_shown_rows() {
        Window w;
        DropBoth(w);
        Filter(w, QString(), QStringLiteral("更新"));
        Trigger(w, "SellAll");
        Trigger(w, "ID");
        // Every line ends in CR LF, the last one included.
        QCOMPARE(Clipboard(), QStringLiteral("IDS_B\r\nIDS_E\r\n"));
        Trigger(w, "TEXT");
        QCOMPARE(Clipboard(), QStringLiteral("ミカン\r\napple pie\r\n"));
        Trigger(w, "STR1");
        QCOMPARE(Clipboard(), uitest::Shown(StrBytes({{"IDS_B", "ミカン"}, {"IDS_E", "apple pie"}})));
    }

    // Rows that a filter hides lose their selection; the shown ones keep it, and so does the current row.
    void the_selection_stays_with_the_rows_still_shown() {
        Window w;
        DropBoth(w);
        QTableView* list = List(w);
        QItemSelectionModel* selection = list->selectionModel();
        // Selects IDS_A, IDS_B and IDS_D.
        for (int row : {0, 1, 4})
            selection->select(list->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // `NoUpdate` moves the current cell to IDS_B without touching the three selected rows.
        selection->setCurrentIndex(list->model()->index(1, 3), QItemSelectionModel::NoUpdate);

        Filter(w, QStringLiteral("ん"));
        QCOMPARE(ShownIds(w), QStringList({"IDS_A", "IDS_B"}));
        Trigger(w, "ID");
        QCOMPARE(Clipboard(), QStringLiteral("IDS_A\r\nIDS_B\r\n"));
        // First ん hid IDS_D, and now ミカン hides IDS_A, leaving IDS_B as the only selected row.
        Filter(w, QStringLiteral("ミカン"));
        QCOMPARE(CurrentId(w), QStringLiteral("IDS_B"));
        // The hidden rows come back unselected, so the copy below gives IDS_B alone.
        Filter(w, QString());
        Trigger(w, "ID");
        QCOMPARE(Clipboard(), QStringLiteral("IDS_B\r\n"));
        QCOMPARE(CurrentId(w), QStringLiteral("IDS_B"));
    }

    void f3_and_shift_f3_go_round_the_changes() {
        Window w;
        DropBoth(w);
        Activate(w);
        List(w)->setFocus();
        QStringList visited;
        // The changes are IDS_B, IDS_E and IDS_D in list order, so the fourth press wraps round to
        // IDS_B. Shift+F3 then wraps the other way, to IDS_D first. IDS_C, gone from the last
        // file, is no stop.
        for (auto key : {Qt::Key_F3, Qt::Key_F3, Qt::Key_F3, Qt::Key_F3}) {
            QTest::keyClick(w.window.get(), key);
            visited << CurrentId(w);
        }
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(w.window.get(), Qt::Key_F3, Qt::ShiftModifier);
            visited << CurrentId(w);
        }
        QCOMPARE(visited, QStringList({"IDS_B", "IDS_E", "IDS_D", "IDS_B", "IDS_D", "IDS_E", "IDS_B"}));
        QCOMPARE(List(w)->selectionModel()->selectedRows().size(), 1); // the selection moves with it
        QVERIFY(w.dialogs.events.isEmpty());

        // From a row that is no change.
        List(w)->setCurrentIndex(List(w)->model()->index(2, 0)); // IDS_C
        QTest::keyClick(w.window.get(), Qt::Key_F3);
        QCOMPARE(CurrentId(w), QStringLiteral("IDS_E"));

        // Among the rows shown, in display order.
        w.window->LstViewColumnClick(2);
        w.window->LstViewColumnClick(2); // E D C B A
        Filter(w, QString(), QStringLiteral("更新"));
        // With no current row, F3 starts from the top of the shown rows: IDS_E, IDS_B, then round
        // again.
        List(w)->setCurrentIndex(QModelIndex());
        visited.clear();
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(w.window.get(), Qt::Key_F3);
            visited << CurrentId(w);
        }
        QCOMPARE(visited, QStringList({"IDS_E", "IDS_B", "IDS_E"}));

        Filter(w, QString(), QStringLiteral("同一"));
        QTest::keyClick(w.window.get(), Qt::Key_F3);
        // This beep is the only event since `DropBoth`: wrapping round in the steps above reported
        // nothing.
        QCOMPARE(w.dialogs.events, QStringList({"beep"})); // no change shown
    }

    void f3_scrolls_the_change_into_view() {
        Window w;
        Entries before;
        for (int i = 0; i < 400; ++i)
            before.push_back({"ID" + std::to_string(1000 + i), "同じ"});
        Entries after = before;
        // The single change sits at row 350, ID 1000 + 350, far below the rows first in view, so
        // F3 has to scroll to reach it.
        after[350].second = "違う";
        w.DropStr(QStringLiteral("a.str"), before);
        w.DropStr(QStringLiteral("b.str"), after);
        Activate(w);
        QTest::keyClick(w.window.get(), Qt::Key_F3);
        QCOMPARE(CurrentId(w), QStringLiteral("ID1350"));
        QTableView* list = List(w);
        // The whole cell must lie inside the viewport, not just part of it.
        QVERIFY(list->viewport()->rect().contains(list->visualRect(list->currentIndex())));
    }

    void the_bar_is_reached_and_left_by_keyboard() {
        Window w;
        DropBoth(w);
        Activate(w);
        QTableView* list = List(w);
        QLineEdit* search = w.Find<QLineEdit>("EdtSearch");
        QComboBox* state = w.Find<QComboBox>("CmbState");
        list->setFocus();

        QTest::keyClick(w.window.get(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), search);
        QTest::keyClicks(search, QStringLiteral("ids_b"));
        QCOMPARE(ShownIds(w), QStringList({"IDS_B"}));
        // Escape works in two steps: with text in the field it clears the search and keeps the
        // focus, and only on an empty field does it return to the list.
        QTest::keyClick(search, Qt::Key_Escape);
        QCOMPARE(search->text(), QString());
        QCOMPARE(ShownIds(w).size(), 5);
        QCOMPARE(QApplication::focusWidget(), search);
        QTest::keyClick(search, Qt::Key_Escape); // empty: back to the list
        QCOMPARE(QApplication::focusWidget(), list);

        QTest::keyClick(w.window.get(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), state);
        // 追加 is the entry after すべて, so one Down selects it, and the filter applies at once
        // without Enter.
        QTest::keyClick(state, Qt::Key_Down);
        QCOMPARE(state->currentText(), QStringLiteral("追加"));
        QCOMPARE(ShownIds(w), QStringList({"IDS_D"}));

        QTest::keyClick(w.window.get(), Qt::Key_F, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), search);
        // Tab goes from the search field to the state box to the list, while Return in the search
        // field goes straight to the list.
        QTest::keyClick(search, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), state);
        QTest::keyClick(state, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
        search->setFocus();
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), list);
    }
};

// The `Q_OBJECT` class is defined in this .cpp, so its moc output must be included here, after the
// class.
QTEST_MAIN(uMainFilterTest)
#include "uMainFilter_test.moc"
