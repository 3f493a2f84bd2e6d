#pragma once

#include "ComparisonTable.h"
#include "OpenTranslation.h"
#include "TextDiff.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ui {

// Shows the comparison table's rows, in their display order, as the five columns of the list: "#", "状態",
// "識別", "現テキスト", "前テキスト"; while a translation is open, two more: "訳文" and "訳状態" (the window shows
// them after 現テキスト), both from the open translation, 訳文 editable where the row has a state. The rows stay in the
// table; text is decoded from the ANSI code page only when a cell is asked for. While a filter is on, the list holds
// only some of the rows: a list row is then the index of a display position among those shown, so hiding rows costs one
// array, not a proxy model or a hidden section per row. Whoever changes the rows or the rows shown wraps the change in
// a Reset.
class TableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(const table::ComparisonTable& rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit of 訳文 goes to the editor that the window set; the cells are not changed here.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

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

    // Every row of the table, or only those at `positions` (ascending display positions). Inside a Reset.
    void ShowAll();
    void ShowOnly(std::vector<int> positions);
    bool ShowsAll() const noexcept { return !filtered_; }
    // The display positions shown, ascending; empty while every row is shown.
    std::span<const int> Shown() const noexcept { return shown_; }

    const table::ComparisonTable& Table() const noexcept { return rows_; }
    // The display position of a list row, and the list row of a display position (-1 when it is not shown).
    int TablePosition(int row) const { return filtered_ ? shown_.at(static_cast<std::size_t>(row)) : row; }
    int ListRow(int tablePosition) const;
    const table::Row& RowAt(int row) const { return rows_.at(static_cast<std::size_t>(TablePosition(row))); }

    // The translation shown beside the rows, or none. Inside a Reset: the columns change with it.
    void SetTranslation(const translation::OpenTranslation* open) noexcept { open_ = open; }
    const translation::OpenTranslation* Translation() const noexcept { return open_; }
    // The open translation's entry of list row `row`, or OpenTranslation::kNone (no translation, no state).
    std::uint32_t EntryAt(int row) const;
    // Takes a 訳文 typed in for `entry`; false where it is refused, and the cell keeps its text.
    using TranslationEditor = std::function<bool(std::uint32_t entry, const QString& text)>;
    void SetTranslationEditor(TranslationEditor editor) { editor_ = std::move(editor); }
    // The translation's entries changed (an edit, an undo): its two columns are painted anew. An edit may change
    // other rows' findings too (equal originals translated in two ways), so all of the rows are.
    void TranslationChanged();

    // Runs in UTF-16 code units of the cell's text: in a 更新 row, what the current text (column 3) added or put
    // in place of others, and what the previous text (column 4) lost; nothing for other cells. Made when first
    // asked for and kept until the next reset, so repainting a screen of rows does not diff them again.
    const std::vector<std::pair<int, int>>& ChangeMarks(const QModelIndex& index) const;

    static constexpr int kColumns = 5;
    static constexpr int kCurrentText = 3;
    static constexpr int kPreviousText = 4;
    static constexpr int kTranslationColumns = 7; // while a translation is open
    static constexpr int kTranslation = 5;        // 訳文
    static constexpr int kTranslationState = 6;   // 訳状態

private:
    QString Text(const QModelIndex& index) const;
    QVariant ToolTip(const QModelIndex& index) const;

    const table::ComparisonTable& rows_;
    const translation::OpenTranslation* open_ = nullptr;
    TranslationEditor editor_;
    bool filtered_ = false;
    std::vector<int> shown_;
    mutable std::unordered_map<std::uint32_t, table::DiffMarks> marks_; // by row number
};

// The columns' captions and their widths in pixels at 96 dpi, the translation's two columns last.
QString ColumnCaption(int column);
int ColumnWidth(int column);

// A cell's text as the list shows it: the bytes decoded from the ANSI code page.
QString DecodeText(std::string_view bytes);
// A UTF-8 text of the core (a message, a count) as the window shows it.
QString FromUtf8(std::string_view text);

// What the tooltip and the bottom bar say of a row's suggestion: 「候補（一致 86%）：text」; empty for none.
QString SuggestionNote(const translation::OpenTranslation& open, std::uint32_t entry);

} // namespace ui
