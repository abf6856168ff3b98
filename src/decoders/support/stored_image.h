#pragma once

#include "samples.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace halvorin {

class RawData;
struct RowLayout;

// An allocator that leaves the bytes a resize adds as they were: a store writes every
// value, and zeroing a frame first is a second pass over its memory.
template <typename T> struct UnsetAllocator : std::allocator<T> {
    template <typename U> struct rebind { using other = UnsetAllocator<U>; };
    UnsetAllocator() = default;
    template <typename U> UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Bytes whose resize does not zero what it adds (assign with a value still sets it).
using StoredBytes = std::vector<std::uint8_t, UnsetAllocator<std::uint8_t>>;

// The values an image stores, as a library caller wants them rather than as a picture
// shows them: in the host's byte order, one band after the other, each band line after
// line. Samples the file does not hold are 0, as their pixels are black.
struct StoredImage {
    enum class Kind { U8, S8, U16, S16, U32, S32, F32, F64 };
    Kind kind = Kind::U8;
    int bands = 0;
    int lines = 0;
    int samples = 0;
    StoredBytes bytes; // bands x lines x samples values of kind
    // Buffers a caller offers for bytes (kept from images it is done with): a store takes
    // one that fits instead of fresh memory, whose every page faults on its first write.
    std::vector<StoredBytes> spare;

    bool empty() const noexcept { return bands == 0; }
    int valueBytes() const noexcept;
    // bytes made n long, in the smallest spare that holds n where bytes cannot; what they
    // held before is left as it was.
    std::uint8_t* sized(std::size_t n);
};

StoredImage::Kind StoredKind(SampleType type) noexcept;

// The image of layout, its samples converted to the host's byte order: one band. Every
// byte of stored.bytes is written (0 where the file holds no sample), so bytes it held
// before never show.
void StoreRows(const RawData& raw, const RowLayout& layout, StoredImage& stored);

} // namespace halvorin
