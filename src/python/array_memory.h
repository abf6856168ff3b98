#pragma once

#include "stored_image.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace halvorin::python {

// The memory of value arrays Python is done with, kept for the next reads' values: a
// fresh frame-sized buffer faults on every page at its first write, which on a virtual
// machine costs more than copying the frame, and a session reads frames of a few sizes
// over and over. Bounded (a few buffers, none tiny, 64 MiB in all), so what is kept stays
// small beside the arrays a session holds.
class ArrayMemory {
  public:
    static constexpr std::size_t kMaxBuffers = 4;
    static constexpr std::size_t kSmallest = std::size_t{64} << 10;
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20; // all kept together

    // Every buffer kept, for one read to choose from (StoredImage::spare).
    std::vector<StoredBytes> takeAll();
    // A buffer back, kept where the bounds allow (its contents are never looked at).
    void give(StoredBytes&& bytes);

  private:
    std::mutex mutex_;
    std::vector<StoredBytes> kept_;
    std::size_t keptBytes_ = 0;
};

// The module's: reads on every thread draw from it, and arrays freed on any give back.
ArrayMemory& FreedArrays();

} // namespace halvorin::python
