#include "ProgressSteps.h"

#include <QProgressBar>

#include <algorithm>
#include <limits>

namespace ui {

namespace {

// A bar whose range is 0 to 0 shows Qt's busy animation; an empty job shows an empty bar instead.
void SetRange(QProgressBar& bar, int maximum) {
    bar.setRange(0, std::max(maximum, 1));
}

} // namespace

ProgressSteps::ProgressSteps(QProgressBar& bar) : bar_(bar) {
    SetRange(bar_, 0);
    bar_.setValue(0);
    bar_.show();
}

ProgressSteps::~ProgressSteps() {
    bar_.hide();
}

void ProgressSteps::SetMaximum(std::int64_t maximum) {
    constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
    maximum_ = std::max<std::int64_t>(maximum, 0);
    position_ = 0;
    divisor_ = maximum_ / kIntMax + 1;
    stride_ = std::max<std::int64_t>(1, maximum_ / std::max(1, bar_.width()));
    nextShown_ = stride_;
    // Nothing returns to the event loop until the job ends, so the bar is painted here and in Step().
    SetRange(bar_, static_cast<int>(maximum_ / divisor_));
    bar_.setValue(0);
    bar_.repaint();
}

void ProgressSteps::Step(std::int64_t count) {
    position_ += count;
    if (position_ < nextShown_ && position_ < maximum_)
        return;
    nextShown_ = position_ + stride_;
    bar_.setValue(static_cast<int>(std::min(position_, maximum_) / divisor_));
}

} // namespace ui
