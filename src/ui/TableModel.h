#pragma once

#include "ComparisonTable.h"

#include <QAbstractTableModel>

namespace ui {

// Shows the comparison table's rows, in their display order, as the five columns of the list: "#", "状態",
// "識別", "現テキスト", "前テキスト". The rows stay in the table; text is decoded from the ANSI code page only
// when a cell is asked for. Whoever changes the rows wraps the change in a Reset.
class TableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(const table::ComparisonTable& rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // One model reset around a change of the rows, ended on every path.
    class Reset {
    public:
        explicit Reset(TableModel& model);
        ~Reset();
        Reset(const Reset&) = delete;
        Reset& operator=(const Reset&) = delete;

    private:
        TableModel& model_;
    };

    static constexpr int kColumns = 5;

private:
    QString Text(const QModelIndex& index) const;

    const table::ComparisonTable& rows_;
};

// The columns' captions and their widths in pixels at 96 dpi.
QString ColumnCaption(int column);
int ColumnWidth(int column);

} // namespace ui
