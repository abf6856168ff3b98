/*
 * Lets the front end pause, cancel and set options while workers wait on one condition variable.
 */
#include "run.h"

namespace halvorin {

void RunControl::setPaused(bool paused) {
    {
        // The flag is atomic, yet without the lock a change between a waiter's test and its sleep
        // would lose the wake-up.
        std::lock_guard lock(mutex_);
        paused_ = paused;
    }
    wake_.notify_all();
}

void RunControl::cancel() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
}

void RunControl::reset() {
    closing_ = false;
}

void RunControl::setOptions(const RunOptions& options) {
    std::lock_guard lock(mutex_);
    options_ = options;
}

RunOptions RunControl::options() const {
    std::lock_guard lock(mutex_);
    return options_;
}

bool RunControl::waitWhilePaused() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return !paused_ || closing_; });
    return !closing_;
}

} // namespace halvorin
