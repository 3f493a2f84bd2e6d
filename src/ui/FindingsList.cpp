#include "FindingsList.h"

#include <QAbstractTableModel>
#include <QFileInfo>
#include <QHeaderView>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace ui {

// The findings as a list of two columns, "行" and "内容". A file with a million duplicate IDs has as many
// findings, so they stay in their vector and are shown as the list asks for them.
class FindingsModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetFindings(std::vector<strio::Finding> findings) {
        beginResetModel();
        findings_ = std::move(findings);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(findings_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        const strio::Finding& finding = findings_[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            if (index.column() == 0)
                return role == Qt::DisplayRole ? QVariant(finding.Line) : QVariant();
            return QString::fromStdString(finding.Message);
        }
        if (role == Qt::TextAlignmentRole && index.column() == 0)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 1)
            return {};
        return section == 0 ? QStringLiteral("行") : QStringLiteral("内容");
    }

private:
    std::vector<strio::Finding> findings_;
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
    LstFindings->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    LstFindings->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LstFindings->horizontalHeader()->resizeSection(0, 64);
    LstFindings->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(LstFindings);

    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

FindingsList::~FindingsList() = default;

void FindingsList::SetFindings(const QString& fileName, std::vector<strio::Finding> findings) {
    setWindowTitle(QStringLiteral("注意 — ") + QFileInfo(fileName).fileName());
    model_->SetFindings(std::move(findings));
}

} // namespace ui
