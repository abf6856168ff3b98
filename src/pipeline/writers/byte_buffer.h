#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace halvorin {

// Room for an encoder's output or scratch data, kept from picture to picture. It grows
// to the largest request and never shrinks, and it is never filled with zeros: what an
// encoder writes it writes in full, and a fresh block per picture was handed back to
// the system and faulted in again page by page on the next one.
class ByteBuffer {
  public:
    // At least n bytes; their content is undefined (an earlier picture's, or none).
    std::uint8_t* room(std::size_t n) {
        if (n > capacity_) {
            data_.reset();
            data_ = std::make_unique_for_overwrite<std::uint8_t[]>(n);
            capacity_ = n;
        }
        return data_.get();
    }
    std::uint8_t* data() noexcept { return data_.get(); }
    std::size_t capacity() const noexcept { return capacity_; }

  private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t capacity_ = 0;
};

} // namespace halvorin
