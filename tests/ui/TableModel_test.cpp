#include "TableModel.h"
#include "UiTestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using uitest::Ansi;

class TableModelTest : public QObject {
    Q_OBJECT

private slots:
    void shows_the_rows_decoded_in_five_columns() {
        table::ComparisonTable rows;
        rows.Append(table::RowState::Added, Ansi("IDS_表示"), Ansi("ﾊﾝｶｸと全角"));
        rows.Append(table::RowState::Updated, "IDS_B", Ansi("新しい"), Ansi("古い"));
        rows.Append(table::RowState::None, "IDS_C", std::string("a\0b", 3));
        ui::TableModel model(rows);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 5);
        QStringList headers;
        for (int c = 0; c < 5; ++c)
            headers << model.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({"#", "状態", "識別", "現テキスト", "前テキスト"}));

        auto cell = [&](int r, int c) { return model.data(model.index(r, c)).toString(); };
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
        QCOMPARE(resets.count(), 2);
        QCOMPARE(inserts.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TableModelTest)
#include "TableModel_test.moc"
