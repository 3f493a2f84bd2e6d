/*
 * Presents the comparison table to Qt's views, reading each cell from the table on request instead
 * of copying it. A list row leads to a table row directly or, under a filter, through the
 * positions in shown_; an open translation adds columns whose cells are found through EntryAt().
 * Edits go out through editor_, and TranslationChanged() tells the views to read those columns
 * again. Changes to the rows or the filter belong inside the lifetime of a Reset, which also
 * empties the cache of change marks.
 */
#include "TableModel.h"

#include "AnsiCodePage.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>
#include <array>

namespace ui {

namespace {

// Enough for many screens of rows; past it the marks are made again as rows come into view.
constexpr std::size_t kMarksKept = 4096;

// ChangeMarks() returns a reference, so "no marks" needs an object that outlives the call.
const std::vector<std::pair<int, int>> kNoMarks;

struct Column {
    const char* caption; // UTF-8
    int width;
};

// The order must match the column numbers used in Text(). Without an open translation only the
// first kColumns entries are in use.
constexpr std::array<Column, TableModel::kTranslationColumns> kColumnList{{
    {"#", 40},
    {"状態", 50},
    {"識別", 200},
    {"現テキスト", 200},
    {"前テキスト", 200},
    {"訳文", 220},
    {"訳状態", 90},
}};

} // namespace

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Table texts and translation texts both come as ANSI bytes and pass through here; captions and
// translation states are UTF-8 and do not.
QString DecodeText(std::string_view bytes) {
    const std::u16string text = strio::ansi::ToUtf16(bytes);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A column outside the list, negative ones included, makes at() throw std::out_of_range.
QString ColumnCaption(int column) {
    return QString::fromUtf8(kColumnList.at(static_cast<std::size_t>(column)).caption);
}

int ColumnWidth(int column) {
    return kColumnList.at(static_cast<std::size_t>(column)).width;
}

QString SuggestionNote(const translation::OpenTranslation& open, std::uint32_t entry) {
    if (entry == translation::OpenTranslation::kNone || !open.IsToDo(entry))
        return {};
    const translation::Suggestion suggestion = open.SuggestionOf(entry);
    if (suggestion.Kind == translation::SuggestionKind::None)
        return {};
    // Both arguments go into one arg() call, so a "%1" or "%2" inside the suggested text is left
    // as it is.
    return QStringLiteral("候補（一致 %1）：%2")
        .arg(QString::fromStdString(translation::MatchText(suggestion)), DecodeText(open.SuggestedText(entry)));
}

TableModel::TableModel(const table::ComparisonTable& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows) {}

// The table is flat: a valid parent is a cell, and cells have no rows below them.
int TableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return static_cast<int>(filtered_ ? shown_.size() : rows_.size());
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : open_ ? kTranslationColumns : kColumns;
}

// Gives kNone whenever no translation is open, so a caller that gets any other entry may use open_
// without testing it.
std::uint32_t TableModel::EntryAt(int row) const {
    return open_ ? open_->EntryOfRow(RowAt(row).Number) : translation::OpenTranslation::kNone;
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Text(index);
    case Qt::ToolTipRole:
        return ToolTip(index);
    case Qt::DecorationRole:
        // The mark of a translated row whose text the review finds fault with. A row still to translate is marked
        // by its state: that it is untranslated is no news, and its findings stay in its tooltip.
        if (index.column() == kTranslationState && open_) {
            const std::uint32_t entry = EntryAt(index.row());
            if (entry != translation::OpenTranslation::kNone &&
                open_->State(entry) == translation::TranslationState::Done && open_->FindingCountOf(entry) > 0)
                return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        }
        return {};
    case Qt::TextAlignmentRole:
        // The "%4d" numbers, lined up on their last digit as the padding means them to be.
        return index.column() == 0 ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

QString TableModel::Text(const QModelIndex& index) const {
    const table::Row& row = RowAt(index.row());
    switch (index.column()) {
    case 0:
        // This is the row's own number, not its place in the list, so it stays the same under a
        // filter.
        return QString::fromStdString(table::Caption(row.Number));
    case 1:
        return DecodeText(table::StateText(row.State));
    case 2:
        return DecodeText(row.Id);
    case 3:
        return DecodeText(row.Text);
    case 4:
        return DecodeText(row.Prev);
    default:
        break;
    }
    // Only the two translation columns get this far; a row without an entry leaves them blank.
    const std::uint32_t entry = EntryAt(index.row());
    if (entry == translation::OpenTranslation::kNone)
        return {};
    if (index.column() == kTranslation)
        return DecodeText(open_->Text(entry));
    return FromUtf8(translation::StateText(open_->State(entry)));
}

QVariant TableModel::ToolTip(const QModelIndex& index) const {
    // A text wider than its column is cut short with an ellipsis; the whole of it shows on hovering.
    if (index.column() < kTranslation)
        return index.column() >= 2 ? Text(index) : QVariant();
    const std::uint32_t entry = EntryAt(index.row());
    if (entry == translation::OpenTranslation::kNone)
        return {};
    QStringList lines;
    if (index.column() == kTranslation && !open_->Text(entry).empty())
        lines.append(Text(index));
    // The suggestion shows on both translation columns, the findings only on the state column.
    if (const QString suggestion = SuggestionNote(*open_, entry); !suggestion.isEmpty())
        lines.append(suggestion);
    if (index.column() == kTranslationState)
        for (const translation::ReviewFinding& finding : open_->Findings(entry))
            lines.append(QStringLiteral("注意：") + QString::fromStdString(finding.Message));
    return lines.isEmpty() ? QVariant() : QVariant(lines.join(QLatin1Char('\n')));
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The bound follows columnCount(), so the translation captions go when no translation is open.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return ColumnCaption(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == kTranslation && EntryAt(index.row()) != translation::OpenTranslation::kNone)
        return flags | Qt::ItemIsEditable;
    return flags;
}

// The editor decides: its result is returned, and no dataChanged is sent from here. An invalid
// index has column -1 and fails the column test.
bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || index.column() != kTranslation || !checkIndex(index) || !editor_)
        return false;
    const std::uint32_t entry = EntryAt(index.row());
    return entry != translation::OpenTranslation::kNone && editor_(entry, value.toString());
}

void TableModel::TranslationChanged() {
    // With no rows there is no last row to name, and the indexes would be invalid.
    if (open_ && rowCount() > 0)
        emit dataChanged(index(0, kTranslation), index(rowCount() - 1, kTranslationState));
}

int TableModel::ListRow(int tablePosition) const {
    if (!filtered_)
        return tablePosition >= 0 && static_cast<std::size_t>(tablePosition) < rows_.size() ? tablePosition : -1;
    // The binary search needs shown_ in ascending order. With 2, 5 and 9 shown, position 5 gives
    // list row 1, while position 6 stops at 9 and gives -1.
    const auto found = std::lower_bound(shown_.begin(), shown_.end(), tablePosition);
    return found != shown_.end() && *found == tablePosition ? static_cast<int>(found - shown_.begin()) : -1;
}

void TableModel::ShowAll() {
    filtered_ = false;
    shown_ = {};
}

// Positions must be ascending, for ListRow(), and lie within the table. An empty list shows no
// rows at all, which is why filtered_ is kept apart from shown_. The views are not told here; that
// is left to a Reset around the call.
void TableModel::ShowOnly(std::vector<int> positions) {
    filtered_ = true;
    shown_ = std::move(positions);
}

// The marks of both texts are worked out together on first request and kept by row number. The
// reference is good only until the cache is next emptied, by a Reset or by a later call that finds
// it full.
const std::vector<std::pair<int, int>>& TableModel::ChangeMarks(const QModelIndex& index) const {
    if (!index.isValid() || (index.column() != kCurrentText && index.column() != kPreviousText))
        return kNoMarks;
    const table::Row& row = RowAt(index.row());
    if (row.State != table::RowState::Updated)
        return kNoMarks;
    auto found = marks_.find(row.Number);
    if (found == marks_.end()) {
        // The whole cache is dropped before the new entry goes in, so it holds at most kMarksKept
        // rows.
        if (marks_.size() >= kMarksKept)
            marks_.clear();
        found = marks_.emplace(row.Number, table::DiffTexts(row.Prev, row.Text)).first;
    }
    return index.column() == kCurrentText ? found->second.Current : found->second.Previous;
}

// Marks are kept by row number and would go stale if a row's texts change, so they go with every
// reset.
TableModel::Reset::Reset(TableModel& model) : model_(model) {
    model_.beginResetModel();
    model_.marks_.clear();
}

// The views read the model again from here on, so the rows and the filter must be in their final
// state before the guard is destroyed.
TableModel::Reset::~Reset() {
    model_.endResetModel();
}

} // namespace ui
