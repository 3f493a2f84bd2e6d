#pragma once

#include "Review.h"
#include "StrDiagnostics.h"

#include <QWidget>

#include <vector>

class QTableView;

namespace ui {

class FindingsModel;

// What the reader passed over in the last dropped file, or what the review of a translation found, in a window of
// its own that stays open beside the main window: one line per finding, its line number (and for a review its ID)
// and what was wrong. Esc closes it.
class FindingsList final : public QWidget {
    Q_OBJECT
public:
    explicit FindingsList(QWidget* parent = nullptr);
    ~FindingsList() override;

    // Shows the findings of the file `fileName` (a path; the title names the file).
    void SetFindings(const QString& fileName, std::vector<strio::Finding> findings);
    // Shows the findings of a review of the translation `fileName`, with their IDs.
    void SetFindings(const QString& fileName, std::vector<translation::ReviewFinding> findings);
    // Chooses the finding on list row `row`, as a click on it does.
    void ChooseFinding(int row);

signals:
    // A review's finding was chosen: its ID (code page bytes) and, for an entry the translation lacks, the line
    // it names, else 0.
    void FindingChosen(const QByteArray& id, long long missingLine);

private:
    QTableView* LstFindings = nullptr;
    FindingsModel* model_ = nullptr;
};

} // namespace ui
