#include "array_memory.h"

#include <utility>

namespace halvorin::python {

std::vector<StoredBytes> ArrayMemory::takeAll() {
    const std::lock_guard lock(mutex_);
    keptBytes_ = 0;
    return std::exchange(kept_, {});
}

void ArrayMemory::give(StoredBytes&& bytes) {
    const std::size_t size = bytes.capacity();
    if (size < kSmallest) return;
    const std::lock_guard lock(mutex_);
    // Beyond the bounds the buffer is freed, when bytes (the caller's) goes.
    if (kept_.size() >= kMaxBuffers || keptBytes_ + size > kMaxBytes) return;
    kept_.push_back(std::move(bytes));
    keptBytes_ += size;
}

ArrayMemory& FreedArrays() {
    // Never destroyed: an array Python frees while the process exits still gives back.
    static auto* memory = new ArrayMemory;
    return *memory;
}

} // namespace halvorin::python
