/*
 * Shows findings in a table window and reports the one the user picks from a review. The model
 * holds either reader findings or review findings: each SetFindings fills one vector and empties
 * the other, and a filled review_ is what switches the table to three columns. Clicks and the
 * activation key end in ChooseFinding, which emits FindingChosen for review rows and does nothing
 * for reader findings, as they carry no ID to go to.
 */
#include "FindingsList.h"

#include "AnsiCodePage.h"

#include <QAbstractTableModel>
#include <QFileInfo>
#include <QHeaderView>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace ui {

// The findings as a list of two columns, "行" and "内容", or for a review three, "行", "識別" and "内容". A file with a
// million duplicate IDs has as many findings, so they stay in their vector and are shown as the list asks for them.
class FindingsModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetFindings(std::vector<strio::Finding> findings) {
        // A full reset, because the number of columns may change along with the rows.
        beginResetModel();
        findings_ = std::move(findings);
        // Must be emptied: IsReview() looks at this vector alone, and a leftover review would hide
        // the new findings.
        review_.clear();
        endResetModel();
    }
    void SetFindings(std::vector<translation::ReviewFinding> findings) {
        beginResetModel();
        findings_.clear();
        review_ = std::move(findings);
        endResetModel();
    }
    // Null for a row out of range, and for every row while reader findings are shown, since
    // review_ is empty then. The pointer holds until the next SetFindings.
    const translation::ReviewFinding* ReviewAt(int row) const {
        return row >= 0 && static_cast<std::size_t>(row) < review_.size() ? &review_[static_cast<std::size_t>(row)]
                                                                          : nullptr;
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // A table has no child rows, so a valid parent gets 0.
        return parent.isValid() ? 0 : static_cast<int>(IsReview() ? review_.size() : findings_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : IsReview() ? 3 : 2;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // Guards the unchecked vector accesses below: an index outside the current rows and
        // columns ends here.
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        const auto row = static_cast<std::size_t>(index.row());
        const long long line = IsReview() ? review_[row].Line : findings_[row].Line;
        // The tool tip repeats the text in full, for cells too narrow to show it; the line number
        // has none.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            if (index.column() == 0)
                return role == Qt::DisplayRole ? QVariant(line) : QVariant();
            if (IsReview() && index.column() == 1)
                return QString::fromStdString(strio::ansi::ToUtf8(review_[row].Id));
            return QString::fromStdString(IsReview() ? review_[row].Message : findings_[row].Message);
        }
        if (role == Qt::TextAlignmentRole && index.column() == 0)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
            return {};
        if (section == 0)
            return QStringLiteral("行");
        return IsReview() && section == 1 ? QStringLiteral("識別") : QStringLiteral("内容");
    }

private:
    // A review without findings counts as none, so it shows as an empty list of two columns.
    bool IsReview() const noexcept { return !review_.empty(); }

    std::vector<strio::Finding> findings_;
    std::vector<translation::ReviewFinding> review_;
};

FindingsList::FindingsList(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("fmFindings"));
    resize(560, 300);
    model_ = new FindingsModel(this);
    LstFindings = new QTableView(this);
    LstFindings->setObjectName(QStringLiteral("LstFindings"));
    LstFindings->setModel(model_);
    LstFindings->setSelectionBehavior(QAbstractItemView::SelectRows);
    LstFindings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LstFindings->setWordWrap(false);
    LstFindings->setTabKeyNavigation(false);
    LstFindings->verticalHeader()->hide();
    LstFindings->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One fixed height for all rows spares the view from measuring the contents of a very long
    // list.
    LstFindings->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    LstFindings->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Needs the model set above: the header ignores a resize of a section it does not have yet.
    // Even the empty model has two columns.
    LstFindings->horizontalHeader()->resizeSection(0, 64);
    LstFindings->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(LstFindings);

    // A mouse click arrives through clicked, the keyboard's Return through activated.
    connect(LstFindings, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { ChooseFinding(i.row()); });
    connect(LstFindings, &QAbstractItemView::activated, this, [this](const QModelIndex& i) { ChooseFinding(i.row()); });

    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

FindingsList::~FindingsList() = default;

void FindingsList::SetFindings(const QString& fileName, std::vector<strio::Finding> findings) {
    setWindowTitle(QStringLiteral("注意 — ") + QFileInfo(fileName).fileName());
    model_->SetFindings(std::move(findings));
}

void FindingsList::SetFindings(const QString& fileName, std::vector<translation::ReviewFinding> findings) {
    setWindowTitle(QStringLiteral("注意 — ") + QFileInfo(fileName).fileName());
    model_->SetFindings(std::move(findings));
    // Comes after the model's reset, because column 1 holds the IDs only while a review is shown;
    // in the list of two columns it is the last one, which stretches.
    LstFindings->horizontalHeader()->resizeSection(1, 160);
}

void FindingsList::ChooseFinding(int row) {
    const translation::ReviewFinding* finding = model_->ReviewAt(row);
    if (!finding)
        return;
    // A click has selected the row already; this is for callers that choose a row from code.
    LstFindings->selectRow(row);
    emit FindingChosen(QByteArray::fromStdString(finding->Id),
                       finding->What == translation::ReviewFinding::Kind::Missing ? finding->Line : 0);
}

} // namespace ui
