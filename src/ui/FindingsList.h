#pragma once

#include "StrDiagnostics.h"

#include <QWidget>

#include <vector>

class QTableView;

namespace ui {

class FindingsModel;

// What the reader passed over in the last dropped file, in a window of its own that stays open beside the main
// window: one line per finding, its line number and what was wrong, in line order. Esc closes it.
class FindingsList final : public QWidget {
    Q_OBJECT
public:
    explicit FindingsList(QWidget* parent = nullptr);
    ~FindingsList() override;

    // Shows the findings of the file `fileName` (a path; the title names the file).
    void SetFindings(const QString& fileName, std::vector<strio::Finding> findings);

private:
    QTableView* LstFindings = nullptr;
    FindingsModel* model_ = nullptr;
};

} // namespace ui
