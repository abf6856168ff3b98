#include "array_memory.h"

#include <utility>

namespace halvorin::python {

std::vector<StoredBytes> ArrayMemory::takeAll() {
    const std::lock_guard lock(mutex_);
    return std::exchange(kept_, {});
}

void ArrayMemory::give(StoredBytes&& bytes) {
    const std::size_t size = bytes.capacity();
    if (size < kSmallest || size > kLargest) return;
    StoredBytes dropped; // freed outside the lock
    const std::lock_guard lock(mutex_);
    if (kept_.size() < kMaxBuffers) {
        kept_.push_back(std::move(bytes));
        return;
    }
    // Full: the larger buffer stays, as it fits more of the frames to come.
    for (StoredBytes& kept : kept_)
        if (kept.capacity() < size) {
            dropped = std::exchange(kept, std::move(bytes));
            return;
        }
}

ArrayMemory& FreedArrays() {
    // Never destroyed: an array Python frees while the process exits still gives back.
    static auto* memory = new ArrayMemory;
    return *memory;
}

} // namespace halvorin::python
