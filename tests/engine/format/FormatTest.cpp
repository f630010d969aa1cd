/*
 * Pins down the exact text and rounding of the number formatter through tables of inputs and
 * expected results. Int and RoundHalfEven deal with whole numbers, General gives the default text
 * for a floating-point value, and Custom fills the indexed items of a pattern. CustomInto must
 * produce the same text as Custom while reusing the caller's string. The rounding rules differ
 * between these functions, so a change made for one table must not leak into another.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/format/Format.h"

using engine::Format;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(Format, IntPrintsFullRange) {
    EXPECT_EQ(Format::Int(0), "0");
    EXPECT_EQ(Format::Int(-42), "-42");
    EXPECT_EQ(Format::Int(LLONG_MAX), "9223372036854775807");
    EXPECT_EQ(Format::Int(LLONG_MIN), "-9223372036854775808");
}

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values beyond the range of long
// long are held at its limits and NaN becomes 0; the double 9223372036854775808.0 is already one
// above LLONG_MAX, where a plain cast would be undefined.
TEST(Format, RoundHalfEven) {
    struct Case {
        double in;
        long long out;
    };
    const Case cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {-0.5, 0}, {1.5, 2},
        {2.4999999, 2}, {2.5000001, 3}, {-2.6, -3}, {-0.0, 0}, {7.0, 7},
        {4503599627370497.0, 4503599627370497LL},  // 2^52 + 1, no fraction bits left
        {-9223372036854775808.0, LLONG_MIN},
        {9223372036854775808.0, LLONG_MAX}, {1e300, LLONG_MAX}, {-1e300, LLONG_MIN},
        {kInf, LLONG_MAX}, {-kInf, LLONG_MIN}, {kNaN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Format::RoundHalfEven(c.in), c.out) << "input " << c.in;
}

// Shows up to seven significant digits without trailing zeros. The exponent form starts at 1E+07
// upwards and at 1E-05 downwards, judged after rounding: 9999999.5 has seven digits before the
// point but rounds up to 1E+07. Negative zero keeps its sign here, unlike in Custom.
TEST(Format, GeneralMatchesSevenDigitDotNetOutput) {
    struct Case {
        double in;
        const char* out;
    };
    const Case cases[] = {
        {1.5, "1.5"},
        {2.0, "2"},
        {-1.5, "-1.5"},
        {0.0, "0"},
        {-0.0, "-0"},
        {static_cast<double>(0.1f), "0.1"},
        {1.0 / 3.0, "0.3333333"},
        {123.456, "123.456"},
        {100.0, "100"},
        {1234567.0, "1234567"},
        {12345678.0, "1.234568E+07"},
        {1e7, "1E+07"},
        {9999999.5, "1E+07"},      // rounding carries into the exponent
        {1234567.5, "1234568"},    // exact tie, odd digit rounds up
        {1234568.5, "1234568"},    // exact tie, even digit stays
        {0.0001, "0.0001"},
        {0.000123456789, "0.0001234568"},
        {0.00001, "1E-05"},
        {1e-6, "1E-06"},
        {-2.5e-10, "-2.5E-10"},
        {1e21, "1E+21"},
        {1.7976931348623157e308, "1.797693E+308"},
        {4.9406564584124654e-324, "4.940656E-324"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format::General(c.in), c.out) << "input " << c.in;
}

// Ties in a pattern go away from zero, so 2.5 prints as 3 and -2.5 as -3 where RoundHalfEven gives
// 2 and -2. Only exact ties count: 0.125 is stored exactly and becomes 0.13, while 1.005 is stored
// slightly lower and becomes 1.00.
TEST(Format, CustomPatterns) {
    struct Case {
        const char* pattern;
        double value;
        const char* out;
    };
    const Case cases[] = {
        // Zero-padded integers, growing past the placeholders when needed.
        {"{0:00}", 3, "03"},
        {"{0:00}", 123, "123"},
        {"{0:00}", 9.5, "10"},
        {"{0:00}", 99.5, "100"},
        {"{0:00}", -9.5, "-10"},
        {"{0:0}", 2.5, "3"},
        {"{0:0}", -2.5, "-3"},
        {"{0:0}", 0.5, "1"},
        {"{0:0}", 1e20, "100000000000000000000"},
        // Rounding works on the exact binary value.
        {"{0:0.00}", 0.125, "0.13"},
        {"{0:0.00}", 1.005, "1.00"},   // really 1.00499999999999989...
        {"{0:0.00}", 1.995, "2.00"},   // really 1.99500000000000010...
        {"{0:0.00}", 0.995, "0.99"},   // really 0.99499999999999999...
        {"{0:0.0}", 0.05, "0.1"},
        {"{0:0.0}", 0.25, "0.3"},
        {"{0:0.0}", 9.96, "10.0"},
        {"{0:0.0}", 16.66, "16.7"},
        {"{0:0.}", 60.02, "60"},
        {"{0:0.000}", 1e-300, "0.000"},
        {"{0:0.000}", 4.9406564584124654e-324, "0.000"},
        // No sign when the shown value is zero.
        {"{0:0.00}", -0.001, "0.00"},
        {"{0:0.00}", -0.0, "0.00"},
        {"{0:0.00}", -0.006, "-0.01"},
        // Optional digits.
        {"{0:#.##}", 1.5, "1.5"},
        {"{0:#.##}", 2.0, "2"},
        {"{0:#.##}", 0.5, ".5"},
        {"{0:#.##}", 0.0, ""},
        {"{0:#.##}", 123.456, "123.46"},
        {"{0:#.##}", -0.001, ""},
        {"{0:0.#}", 1.0, "1"},
        {"{0:0.#}", 1.25, "1.3"},
        {"{0:#0.0#}", 5, "5.0"},
        {"{0:#0.0#}", 5.125, "5.13"},
        {"{0:#0}", 0.2, "0"},
        {"{0:0#}", 7, "07"},
        {"{0:.00}", 0.5, ".50"},
        // Non-finite values ignore the pattern.
        {"{0:0.0}", kNaN, "NaN"},
        {"{0:0.0}", kInf, "Infinity"},
        {"{0:0.0}", -kInf, "-Infinity"},
        // Items without a pattern use General.
        {"{0}", 1234.5, "1234.5"},
        {"{0}", 12345678, "1.234568E+07"},
        {"{0:}", 0.25, "0.25"},
        // Literal text and escaped braces.
        {"{{{0}}}", 5, "{5}"},
        {"a}}b{{c", 0, "a}b{c"},
        {"", 0, ""},
        {"x = {0:0.0}!", 2, "x = 2.0!"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format::Custom(c.pattern, {c.value}), c.out) << "pattern " << c.pattern << " value " << c.value;
}

TEST(Format, CustomGameStrings) {
    // Each item picks its argument by index, so arguments may be used out of order or more than
    // once.
    EXPECT_EQ(Format::Custom("{0:00}:{1:00}", {3, 7}), "03:07");
    EXPECT_EQ(Format::Custom("{0:0.0} ms ({1:0.} fps)", {16.66, 60.02}), "16.7 ms (60 fps)");
    EXPECT_EQ(Format::Custom("{1}-{0}-{1}", {1, 2}), "2-1-2");
}

TEST(Format, CustomRejectsMalformedPatterns) {
    // Every pattern here is tried with a single argument, which makes index 1 the first one out of
    // range.
    const char* bad[] = {
        "{1}",        // index beyond the arguments
        "{0",         // unterminated
        "{0:00",      // unterminated with a pattern
        "{",          // lone opening brace at the end
        "a}b",        // lone closing brace
        "{}",         // no index
        "{x}",        // not an index
        "{0,5}",      // alignment is not supported
        "{0:N2}",     // standard formats are not supported
        "{0:0.0.0}",  // two decimal points
        "{0:0{1}}",   // brace inside an item
    };
    for (const char* pattern : bad) EXPECT_THROW(Format::Custom(pattern, {1.0}), std::invalid_argument) << pattern;
    // With no arguments even index 0 is out of range.
    EXPECT_THROW(Format::Custom("{0}", {}), std::invalid_argument);
}

TEST(Format, CustomIntoReplacesContentsAndKeepsTheBuffer) {
    std::string out = "stale text that must go";
    // The reserve leaves room for every line built below, so a changed data pointer or capacity
    // would mean that the function replaced the buffer or made it grow.
    out.reserve(128);
    const char* buffer = out.data();
    const size_t capacity = out.capacity();
    for (int frame = 0; frame < 50; ++frame) {
        // The values change the text each time round. Frame 0 gives "10.0 ms (100 fps) 0" and
        // frame 49 gives "28.1 ms (36 fps) 4.9E-06", so both short and long results pass through
        // the same buffer.
        double ms = 10.0 + frame * 0.37;
        Format::CustomInto(out, "{0:0.0} ms ({1:0.} fps) {2}", {ms, 1000.0 / ms, 1e-7 * frame});
        EXPECT_EQ(out, Format::Custom("{0:0.0} ms ({1:0.} fps) {2}", {ms, 1000.0 / ms, 1e-7 * frame}));
        EXPECT_EQ(out.data(), buffer);
        EXPECT_EQ(out.capacity(), capacity);
    }
    // A much shorter result must leave no tail of the previous line behind.
    Format::CustomInto(out, "{0:00}:{1:00}", {3, 7});
    EXPECT_EQ(out, "03:07");
}
