#pragma once

namespace ui {

// Lowers the calling thread's priority below that of the program's other threads, for work beside the one the
// user waits for: it then runs on what they leave of the processors. Nothing where the system refuses.
void GiveWayToOtherThreads() noexcept;

} // namespace ui
