#pragma once
// The names of an enum's values, so content can write `"kind": "Unarmed"` as well as
// the number. Declare them next to the enum, in its namespace (for an enum nested in
// a class, as a friend inside the class), listing every value:
//
//   constexpr auto EnumNames(WeaponKind) {
//       using enum WeaponKind;
//       return std::to_array<engine::EnumName<WeaponKind>>({{"Gun", Gun}, {"Melee", Melee}});
//   }
//
// Enums whose values combine as bit flags also declare `constexpr bool EnumFlags(E)`;
// content then gives a name, an array of names or any combination of their numbers.
// Names match in any letter case; numbers that name no value are refused.
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

template <class E>
struct EnumName {
    const char* name;
    E value;
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { EnumNames(e).size(); };

template <class E>
concept FlagEnum = NamedEnum<E> && requires(E e) { EnumFlags(e); };

namespace detail {
inline bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
} // namespace detail

template <NamedEnum E>
long long EnumNumber(E v) {
    return static_cast<long long>(v);
}

// The value named `name`; false when no value has that name.
template <NamedEnum E>
bool EnumFromName(std::string_view name, E& out) {
    for (const auto& n : EnumNames(E{}))
        if (detail::SameName(n.name, name)) {
            out = n.value;
            return true;
        }
    return false;
}

// The value with this number: one of the listed values, or for flags any combination of them.
template <NamedEnum E>
bool EnumFromNumber(long long number, E& out) {
    long long bits = 0;
    for (const auto& n : EnumNames(E{})) {
        if (EnumNumber(n.value) == number) {
            out = n.value;
            return true;
        }
        bits |= EnumNumber(n.value);
    }
    if constexpr (FlagEnum<E>) {
        if (number >= 0 && (number & ~bits) == 0) {
            out = static_cast<E>(number);
            return true;
        }
    }
    return false;
}

// "Gun (0), Melee (1) or Rocket (2)", for messages.
template <NamedEnum E>
std::string EnumChoices() {
    const auto names = EnumNames(E{});
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += i + 1 == names.size() ? " or " : ", ";
        out += names[i].name;
        out += " (" + std::to_string(EnumNumber(names[i].value)) + ")";
    }
    return out;
}

// The value's name, or its number when it has none (a combination of flags).
template <NamedEnum E>
std::string EnumToString(E v) {
    for (const auto& n : EnumNames(E{}))
        if (n.value == v) return n.name;
    return std::to_string(EnumNumber(v));
}

} // namespace engine
