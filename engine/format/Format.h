#pragma once
// Number formatting for everything the game shows on screen. The game's text
// was authored against .NET number formatting, so these functions reproduce
// its output: "G7"-style general numbers, banker's rounding for whole numbers
// and a small subset of composite formatting ("{0:00}:{1:00}").
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Format {
public:
    // Decimal digits with a leading '-' for negative values.
    static std::string Int(long long v);

    // Nearest integer, exact halves going to the even neighbour (2.5 -> 2,
    // 3.5 -> 4, -2.5 -> -2). NaN gives 0; values outside the range of long
    // long saturate to its limits.
    static long long RoundHalfEven(double v);

    // Up to 7 significant digits, rounded to nearest (ties to even). Fixed
    // notation while the decimal exponent is in [-4, 6], otherwise scientific
    // ("1.234568E+07", "1E-05"). Trailing zeros and a trailing point are
    // dropped. NaN -> "NaN", infinities -> "Infinity" / "-Infinity", -0.0 -> "-0".
    static std::string General(double v);

    // Composite formatting: literal text with "{i}" (General) and "{i:PATTERN}"
    // items, where PATTERN is made of '0' (digit, zero-padded) and '#' (digit
    // if significant) placeholders with at most one '.'. Rounding is half away
    // from zero on the exact value of the double. "{{" and "}}" are literal
    // braces. Throws std::invalid_argument for an index without an argument, an
    // unterminated or malformed item, a lone '}' or an unsupported pattern.
    static std::string Custom(std::string_view pattern, std::initializer_list<double> args);

    // Same as Custom, but replaces the contents of `out`, reusing its capacity:
    // once `out` is large enough no memory is allocated. On error `out` holds
    // an unspecified prefix of the result and std::invalid_argument is thrown.
    static void CustomInto(std::string& out, std::string_view pattern, std::initializer_list<double> args);
};

} // namespace engine
