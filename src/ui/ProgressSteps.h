#pragma once

#include "Merge.h"

#include <cstdint>

class QProgressBar;

namespace ui {

// Drives the progress bar through a long job. The bar is set only when its filled part grows by at least a
// pixel, so a job of millions of steps repaints it a few hundred times at most. Shows the bar when made and
// hides it again when destroyed, on every path.
class ProgressSteps final : public table::MergeProgress {
public:
    explicit ProgressSteps(QProgressBar& bar);
    ~ProgressSteps() override;
    ProgressSteps(const ProgressSteps&) = delete;
    ProgressSteps& operator=(const ProgressSteps&) = delete;

    void SetMaximum(std::int64_t maximum) override;
    void Step(std::int64_t count) override;

private:
    QProgressBar& bar_;
    std::int64_t maximum_ = 0;
    std::int64_t position_ = 0;
    std::int64_t stride_ = 1;    // steps per pixel of the bar
    std::int64_t nextShown_ = 1; // the position from which the bar moves by a pixel
    std::int64_t divisor_ = 1;   // the bar's range is an int
};

} // namespace ui
