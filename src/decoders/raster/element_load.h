#pragma once

#include "raster.h"
#include "raster_values.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace halvorin {

// The C++ type a stored element is read into: its own width and signedness; VAX floats
// as the IEEE ones that hold them.
template <Element E> struct ElementType;
template <> struct ElementType<Element::U8> { using type = std::uint8_t; };
template <> struct ElementType<Element::S8> { using type = std::int8_t; };
template <> struct ElementType<Element::U16> { using type = std::uint16_t; };
template <> struct ElementType<Element::S16> { using type = std::int16_t; };
template <> struct ElementType<Element::U32> { using type = std::uint32_t; };
template <> struct ElementType<Element::S32> { using type = std::int32_t; };
template <> struct ElementType<Element::U64> { using type = std::uint64_t; };
template <> struct ElementType<Element::S64> { using type = std::int64_t; };
template <> struct ElementType<Element::F32> { using type = float; };
template <> struct ElementType<Element::F64> { using type = double; };
template <> struct ElementType<Element::VaxF32> { using type = float; };
template <> struct ElementType<Element::VaxD64> { using type = double; };

template <Element E> using ElementOf = typename ElementType<E>::type;

namespace detail {

template <class Bits> constexpr Bits ByteSwapped(Bits b) noexcept {
    if constexpr (sizeof(Bits) == 2) return static_cast<Bits>(__builtin_bswap16(b));
    if constexpr (sizeof(Bits) == 4) return __builtin_bswap32(b);
    if constexpr (sizeof(Bits) == 8) return __builtin_bswap64(b);
    return b;
}

} // namespace detail

// The element at p, of E's width, in the host's order: `Swap` when the file's byte order
// is not the host's. The element type and order are template arguments so that a loop
// over a run of values holds no switch and the compiler can vectorise it.
template <Element E, bool Swap> inline ElementOf<E> LoadElement(const std::uint8_t* p) noexcept {
    using T = ElementOf<E>;
    if constexpr (E == Element::VaxF32) {
        return static_cast<float>(VaxF32(p));
    } else if constexpr (E == Element::VaxD64) {
        return VaxD64(p);
    } else {
        using Bits = std::conditional_t<
            sizeof(T) == 1, std::uint8_t,
            std::conditional_t<sizeof(T) == 2, std::uint16_t,
                               std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
        Bits bits;
        std::memcpy(&bits, p, sizeof bits);
        if constexpr (Swap) bits = detail::ByteSwapped(bits);
        return std::bit_cast<T>(bits);
    }
}

// The element at p as a double, as StoredValue gives it (a VAX F float keeps the range
// below IEEE single precision's).
template <Element E, bool Swap> inline double LoadValue(const std::uint8_t* p) noexcept {
    if constexpr (E == Element::VaxF32)
        return VaxF32(p);
    else
        return static_cast<double>(LoadElement<E, Swap>(p));
}

// Whether values of this order must be swapped on this host.
constexpr bool SwapOn(Order order) noexcept {
    return (order == Order::Big) != (std::endian::native == std::endian::big);
}

// Calls f with std::integral_constant<Element, E> and std::bool_constant<Swap> for the
// array's element type and byte order: the one switch, outside every loop.
template <class F> decltype(auto) WithElement(Element e, Order order, F&& f) {
    const auto swap = [&]<Element E>(std::integral_constant<Element, E> element) {
        return SwapOn(order) ? f(element, std::true_type{}) : f(element, std::false_type{});
    };
    using enum Element;
    switch (e) {
    case U8:
        return swap(std::integral_constant<Element, U8>{});
    case S8:
        return swap(std::integral_constant<Element, S8>{});
    case U16:
        return swap(std::integral_constant<Element, U16>{});
    case S16:
        return swap(std::integral_constant<Element, S16>{});
    case U32:
        return swap(std::integral_constant<Element, U32>{});
    case S32:
        return swap(std::integral_constant<Element, S32>{});
    case U64:
        return swap(std::integral_constant<Element, U64>{});
    case S64:
        return swap(std::integral_constant<Element, S64>{});
    case F32:
        return swap(std::integral_constant<Element, F32>{});
    case F64:
        return swap(std::integral_constant<Element, F64>{});
    case VaxF32:
        return f(std::integral_constant<Element, VaxF32>{}, std::false_type{});
    case VaxD64:
        break;
    }
    return f(std::integral_constant<Element, VaxD64>{}, std::false_type{});
}

} // namespace halvorin
