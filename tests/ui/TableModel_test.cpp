/*
 * Checks how ui::TableModel presents a table::ComparisonTable: decoded cell texts, resets, the
 * marks on changed characters, and filtering. The tests fill a table with ANSI strings, build a
 * model on it and read the cells back as Unicode text. The model follows the table it was given,
 * so later edits go straight to the table, inside the scope of a ui::TableModel::Reset. Row
 * numbers passed to the model are list rows, which differ from table positions once a filter is
 * set.
 */
#include "TableModel.h"
#include "UiTestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using uitest::Ansi;

using Runs = std::vector<std::pair<int, int>>;
// addColumn and QFETCH pass the runs through Qt's meta-type system. The alias is needed because
// the macro takes one argument, and the comma in std::pair<int, int> would split it.
Q_DECLARE_METATYPE(Runs)

class TableModelTest : public QObject {
    Q_OBJECT

private slots:
    void shows_the_rows_decoded_in_five_columns() {
        table::ComparisonTable rows;
        rows.Append(table::RowState::Added, Ansi("IDS_表示"), Ansi("ﾊﾝｶｸと全角"));
        rows.Append(table::RowState::Updated, "IDS_B", Ansi("新しい"), Ansi("古い"));
        // The length is given because a std::string built from the bare literal would stop at the
        // NUL and hold only "a".
        rows.Append(table::RowState::None, "IDS_C", std::string("a\0b", 3));
        ui::TableModel model(rows);
        // Checks the model's consistency now and again on its signals; the QtTest mode turns a
        // violation into a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 5);
        QStringList headers;
        for (int c = 0; c < 5; ++c)
            headers << model.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({"#", "状態", "識別", "現テキスト", "前テキスト"}));

        auto cell = [&](int r, int c) { return model.data(model.index(r, c)).toString(); };
        // Numbers count from 1 and are padded on the left to four characters.
        QCOMPARE(cell(0, 0), QStringLiteral("   1"));
        QCOMPARE(cell(0, 1), QStringLiteral("追加"));
        QCOMPARE(cell(0, 2), QStringLiteral("IDS_表示"));
        QCOMPARE(cell(0, 3), QStringLiteral("ﾊﾝｶｸと全角"));
        QCOMPARE(cell(1, 1), QStringLiteral("更新"));
        QCOMPARE(cell(1, 4), QStringLiteral("古い"));
        QCOMPARE(cell(2, 1), QString());
        QCOMPARE(cell(2, 3), QString::fromUtf16(u"a\0b", 3)); // a NUL byte does not end the text
        QVERIFY(!(model.flags(model.index(0, 2)) & Qt::ItemIsEditable));
        QCOMPARE(model.data(model.index(1, 3), Qt::ToolTipRole).toString(), QStringLiteral("新しい"));
    }

    void a_change_of_the_rows_is_one_reset() {
        table::ComparisonTable rows;
        ui::TableModel model(rows);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        {
            // The guard's scope must close before the checks below, so that the reset is complete
            // when they read the model.
            ui::TableModel::Reset reset(model);
            for (int i = 0; i < 1000; ++i)
                rows.Append(table::RowState::Added, "ID" + std::to_string(i), "t");
        }
        QCOMPARE(model.rowCount(), 1000);
        QCOMPARE(model.data(model.index(999, 2)).toString(), QStringLiteral("ID999"));
        {
            ui::TableModel::Reset reset(model);
            rows.Clear();
        }
        QCOMPARE(model.rowCount(), 0);
        // One reset per guard scope, however many rows changed: 1000 appends count as much as one
        // Clear.
        QCOMPARE(resets.count(), 2);
        QCOMPARE(inserts.count(), 0);
    }

    // Runs are (start, length) in UTF-16 code units of the decoded texts.
    void the_change_marks_of_an_updated_row_data() {
        // The columns must be declared before the rows, and each row gives its values in this
        // order; QFETCH finds them by name.
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("current");
        QTest::addColumn<Runs>("added");
        QTest::addColumn<Runs>("removed");
        QTest::newRow("one character inside Japanese text") << "回復薬を使った"
                                                            << "回復草を使った" << Runs{{2, 1}} << Runs{{2, 1}};
        // H, P, a space, を and a space take 0 to 4, so the 1 that becomes 2 is at 5; the 0 after
        // it is unchanged and stays unmarked.
        QTest::newRow("a digit among single- and double-byte characters")
            << "HP を 10 回復"
            << "HP を 20 回復" << Runs{{5, 1}} << Runs{{5, 1}};
        // The five common characters take 0 to 4, so the four new ones start at 5. Nothing was
        // removed, so the previous text has no run.
        QTest::newRow("text appended") << "はじめから"
                                       << "はじめからスタート" << Runs{{5, 4}} << Runs{};
        QTest::newRow("text removed") << "つづきから始める"
                                      << "つづきから" << Runs{} << Runs{{5, 3}};
        QTest::newRow("everything replaced") << "設定"
                                             << "オプション" << Runs{{0, 5}} << Runs{{0, 2}};
        // One byte each before, two bytes each after: characters are compared, not bytes.
        QTest::newRow("half-width kana made full-width") << "ｱｲｳ"
                                                         << "アイウ" << Runs{{0, 3}} << Runs{{0, 3}};
        QTest::newRow("to the empty text") << "消える"
                                           << "" << Runs{} << Runs{{0, 3}};
    }

    void the_change_marks_of_an_updated_row() {
        QFETCH(QString, previous);
        QFETCH(QString, current);
        QFETCH(Runs, added);
        QFETCH(Runs, removed);
        table::ComparisonTable rows;
        rows.Append(table::RowState::Identical, "SAME", Ansi("同じ"));
        // Append takes the current text before the previous one, the reverse of the data columns.
        rows.Append(table::RowState::Updated, "CHANGED", Ansi(current.toUtf8().constData()),
                    Ansi(previous.toUtf8().constData()));
        ui::TableModel model(rows);
        QCOMPARE(model.ChangeMarks(model.index(1, ui::TableModel::kCurrentText)), added);
        QCOMPARE(model.ChangeMarks(model.index(1, ui::TableModel::kPreviousText)), removed);
        // Number, state and ID carry no marks even in an updated row.
        for (int column : {0, 1, 2})
            QVERIFY(model.ChangeMarks(model.index(1, column)).empty());
        for (int column = 0; column < ui::TableModel::kColumns; ++column)
            QVERIFY(model.ChangeMarks(model.index(0, column)).empty()); // 同一
    }

    void a_filtered_model_shows_only_the_chosen_rows() {
        table::ComparisonTable rows;
        for (const char* id : {"R0", "R1", "R2", "R3", "R4"})
            rows.Append(table::RowState::Updated, id, Ansi("新"), Ansi("旧"));
        ui::TableModel model(rows);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        {
            ui::TableModel::Reset reset(model);
            // Takes table positions counted from 0; list rows 0, 1 and 2 now stand for positions
            // 1, 3 and 4.
            model.ShowOnly({1, 3, 4});
        }
        QCOMPARE(model.rowCount(), 3);
        QVERIFY(!model.ShowsAll());
        QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("R3"));
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("   4")); // the row keeps its number
        QCOMPARE(model.TablePosition(2), 4);
        QCOMPARE(model.ListRow(3), 1);
        // Position 2 is filtered out, so it has no list row.
        QCOMPARE(model.ListRow(2), -1);
        QCOMPARE(model.ChangeMarks(model.index(2, ui::TableModel::kCurrentText)), Runs({{0, 1}}));
        {
            ui::TableModel::Reset reset(model);
            // An empty selection hides every row; it does not mean "no filter", which is what
            // ShowAll sets.
            model.ShowOnly({});
        }
        QCOMPARE(model.rowCount(), 0);
        {
            ui::TableModel::Reset reset(model);
            model.ShowAll();
        }
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.ListRow(2), 2);
        QCOMPARE(model.data(model.index(4, 2)).toString(), QStringLiteral("R4"));
    }

    // Marks are kept per row until the next reset: a merge that changes a text must not leave the old marks.
    void a_reset_forgets_the_marks() {
        table::ComparisonTable rows;
        rows.Append(table::RowState::Updated, "K", Ansi("あい"), Ansi("あ"));
        ui::TableModel model(rows);
        const QModelIndex cell = model.index(0, ui::TableModel::kCurrentText);
        // Besides checking the first marks, this call makes the model compute them, so there is
        // something old to forget.
        QCOMPARE(model.ChangeMarks(cell), Runs({{1, 1}}));
        {
            ui::TableModel::Reset reset(model);
            rows.mutableAt(0).Text = rows.Keep(Ansi("かあ"));
        }
        // A fresh index is made because the reset invalidates the earlier one. Against あ, the new
        // か is at 0; marks left from あい would still say {1, 1}.
        QCOMPARE(model.ChangeMarks(model.index(0, ui::TableModel::kCurrentText)), Runs({{0, 1}}));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed: the model is tested without a
// view.
QTEST_GUILESS_MAIN(TableModelTest)
#include "TableModel_test.moc"
