#include "engine/format/Format.h"

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace engine {

namespace {

constexpr std::string_view kNaN = "NaN";
constexpr std::string_view kInfinity = "Infinity";
constexpr std::string_view kNegInfinity = "-Infinity";

// Longest General output is "-1.234568E-308" (14 characters).
constexpr int kGeneralBufferSize = 32;

// Writes the General form of v into buf (no terminator); returns the length.
int WriteGeneral(double v, char* buf) {
    int len = 0;
    auto put = [&](std::string_view s) {
        for (char c : s) buf[len++] = c;
    };
    if (std::isnan(v)) {
        put(kNaN);
        return len;
    }
    if (std::isinf(v)) {
        put(v < 0 ? kNegInfinity : kInfinity);
        return len;
    }
    if (std::signbit(v)) buf[len++] = '-';
    if (v == 0.0) {
        buf[len++] = '0';
        return len;
    }

    // Seven correctly rounded significant digits ("d.dddddde+XX"); glibc
    // rounds the exact binary value, ties to even, as .NET does.
    char sci[kGeneralBufferSize];
    std::snprintf(sci, sizeof sci, "%.6e", std::fabs(v));
    char digits[7];
    digits[0] = sci[0];
    for (int i = 0; i < 6; ++i) digits[i + 1] = sci[2 + i];
    int exponent = 0;
    std::from_chars(sci + 10, sci + std::char_traits<char>::length(sci), exponent);
    if (sci[9] == '-') exponent = -exponent;
    int count = 7;
    while (count > 1 && digits[count - 1] == '0') --count;

    if (exponent >= 7 || exponent < -4) {
        buf[len++] = digits[0];
        if (count > 1) {
            buf[len++] = '.';
            for (int i = 1; i < count; ++i) buf[len++] = digits[i];
        }
        buf[len++] = 'E';
        buf[len++] = exponent < 0 ? '-' : '+';
        int e = std::abs(exponent);
        if (e < 10) buf[len++] = '0';
        auto res = std::to_chars(buf + len, buf + kGeneralBufferSize, e);
        len = static_cast<int>(res.ptr - buf);
        return len;
    }
    if (exponent < 0) {
        buf[len++] = '0';
        buf[len++] = '.';
        for (int i = 0; i < -exponent - 1; ++i) buf[len++] = '0';
        for (int i = 0; i < count; ++i) buf[len++] = digits[i];
        return len;
    }
    // exponent in [0, 6]: exponent + 1 integer digits.
    for (int i = 0; i <= exponent; ++i) buf[len++] = i < count ? digits[i] : '0';
    if (count > exponent + 1) {
        buf[len++] = '.';
        for (int i = exponent + 1; i < count; ++i) buf[len++] = digits[i];
    }
    return len;
}

void AppendGeneral(std::string& out, double v) {
    char buf[kGeneralBufferSize];
    int len = WriteGeneral(v, buf);
    out.append(buf, static_cast<size_t>(len));
}

[[noreturn]] void Fail(std::string_view pattern, size_t pos, const char* what) {
    std::string msg = "Format: ";
    msg += what;
    msg += " at offset ";
    msg += std::to_string(pos);
    msg += " in \"";
    msg.append(pattern.data(), pattern.size());
    msg += '"';
    throw std::invalid_argument(msg);
}

// A parsed custom numeric pattern such as "00", "0.0", "#.##".
struct NumberPattern {
    int minInt = 0;   // integer digits always shown (zero-padded)
    int minFrac = 0;  // fraction digits always shown
    int maxFrac = 0;  // fraction digits shown at most (rounding position)
};

NumberPattern ParsePattern(std::string_view whole, size_t offset, std::string_view fmt) {
    NumberPattern p;
    bool seenPoint = false;
    int intCount = 0;
    int firstIntZero = -1;
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c == '.') {
            if (seenPoint) Fail(whole, offset + i, "second decimal point in numeric pattern");
            seenPoint = true;
        } else if (c == '0' || c == '#') {
            if (!seenPoint) {
                if (c == '0' && firstIntZero < 0) firstIntZero = intCount;
                ++intCount;
            } else {
                ++p.maxFrac;
                if (c == '0') p.minFrac = p.maxFrac;
            }
        } else {
            Fail(whole, offset + i, "unsupported character in numeric pattern");
        }
    }
    // Every placeholder from the first '0' to the point is a required digit.
    p.minInt = firstIntZero < 0 ? 0 : intCount - firstIntZero;
    return p;
}

// Exact decimal expansion of the largest finite double with its 1074
// possible fraction digits fits comfortably.
constexpr int kExactBufferSize = 1536;

void AppendCustomNumber(std::string& out, double v, const NumberPattern& p) {
    if (std::isnan(v)) {
        out.append(kNaN);
        return;
    }
    if (std::isinf(v)) {
        out.append(v < 0 ? kNegInfinity : kInfinity);
        return;
    }

    // Number of fraction digits in the exact decimal value of |v|: with
    // |v| = M * 2^e (M odd) it has max(0, -e) of them, so printing that many
    // makes snprintf exact and lets us round the digit string ourselves.
    double a = std::fabs(v);
    int fracDigits = 0;
    if (a != 0.0) {
        int exp2 = 0;
        double m = std::frexp(a, &exp2);
        auto mant = static_cast<uint64_t>(std::ldexp(m, 53));
        int lsb = exp2 - 53 + std::countr_zero(mant);
        fracDigits = lsb < 0 ? -lsb : 0;
    }

    // buf[0] is spare room for a carry out of the leading digit.
    char buf[kExactBufferSize];
    buf[0] = '0';
    int n = std::snprintf(buf + 1, sizeof buf - 1, "%.*f", fracDigits, a);
    if (n <= 0 || n >= static_cast<int>(sizeof buf) - 1)
        throw std::invalid_argument("Format: cannot expand number");

    char* intBegin = buf + 1;
    char* point = intBegin;
    char* end = buf + 1 + n;
    while (point < end && *point != '.') ++point;
    char* fracBegin = point < end ? point + 1 : end;
    int fracLen = static_cast<int>(end - fracBegin);

    // Half away from zero: the first dropped digit decides.
    if (fracLen > p.maxFrac && fracBegin[p.maxFrac] >= '5') {
        char* d = p.maxFrac > 0 ? fracBegin + p.maxFrac - 1 : point - 1;
        for (;;) {
            if (d == point) --d;  // step over the decimal point
            if (*d != '9') {
                ++*d;
                break;
            }
            *d = '0';
            --d;  // stops at buf[0] at the latest, which is '0'
        }
        if (buf[0] != '0') intBegin = buf;
    }

    // Strip leading zeros of the integer part ("0" means no integer digits).
    while (intBegin < point && *intBegin == '0') ++intBegin;
    int intLen = static_cast<int>(point - intBegin);

    auto fracDigit = [&](int i) { return i < fracLen ? fracBegin[i] : '0'; };
    int shownFrac = p.maxFrac;
    while (shownFrac > p.minFrac && fracDigit(shownFrac - 1) == '0') --shownFrac;

    bool nonZero = intLen > 0;
    for (int i = 0; i < p.maxFrac && !nonZero; ++i) nonZero = fracDigit(i) != '0';
    if (std::signbit(v) && nonZero) out.push_back('-');

    for (int i = intLen; i < p.minInt; ++i) out.push_back('0');
    out.append(intBegin, static_cast<size_t>(intLen));
    if (shownFrac > 0) {
        out.push_back('.');
        for (int i = 0; i < shownFrac; ++i) out.push_back(fracDigit(i));
    }
}

} // namespace

std::string Format::Int(long long v) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

long long Format::RoundHalfEven(double v) {
    if (std::isnan(v)) return 0;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double kLimit = 9223372036854775808.0;
    if (v >= kLimit) return LLONG_MAX;
    if (v < -kLimit) return LLONG_MIN;
    double fl = std::floor(v);
    double diff = v - fl;  // exact for every finite double
    if (diff > 0.5 || (diff == 0.5 && std::fmod(fl, 2.0) != 0.0)) fl += 1.0;
    if (fl >= kLimit) return LLONG_MAX;
    return static_cast<long long>(fl);
}

std::string Format::General(double v) {
    char buf[kGeneralBufferSize];
    int len = WriteGeneral(v, buf);
    return std::string(buf, static_cast<size_t>(len));
}

std::string Format::Custom(std::string_view pattern, std::initializer_list<double> args) {
    std::string out;
    CustomInto(out, pattern, args);
    return out;
}

void Format::CustomInto(std::string& out, std::string_view pattern, std::initializer_list<double> args) {
    out.clear();
    const size_t n = pattern.size();
    size_t i = 0;
    while (i < n) {
        char c = pattern[i];
        if (c == '}') {
            if (i + 1 < n && pattern[i + 1] == '}') {
                out.push_back('}');
                i += 2;
                continue;
            }
            Fail(pattern, i, "unmatched '}'");
        }
        if (c != '{') {
            size_t run = i;
            while (run < n && pattern[run] != '{' && pattern[run] != '}') ++run;
            out.append(pattern.data() + i, run - i);
            i = run;
            continue;
        }
        if (i + 1 < n && pattern[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }

        const size_t itemStart = i;
        ++i;
        size_t index = 0;
        size_t digitsStart = i;
        while (i < n && pattern[i] >= '0' && pattern[i] <= '9') {
            if (index < 1000000) index = index * 10 + static_cast<size_t>(pattern[i] - '0');
            ++i;
        }
        if (i == digitsStart) {
            if (i >= n) Fail(pattern, itemStart, "unterminated format item");
            Fail(pattern, i, "format item must start with an argument index");
        }
        std::string_view fmt;
        bool hasFmt = false;
        if (i < n && pattern[i] == ':') {
            size_t fmtStart = ++i;
            while (i < n && pattern[i] != '}' && pattern[i] != '{') ++i;
            if (i >= n || pattern[i] == '{') Fail(pattern, itemStart, "unterminated format item");
            fmt = pattern.substr(fmtStart, i - fmtStart);
            hasFmt = true;
        }
        if (i >= n) Fail(pattern, itemStart, "unterminated format item");
        if (pattern[i] != '}') Fail(pattern, i, "unexpected character in format item");
        if (index >= args.size()) Fail(pattern, itemStart, "argument index out of range");

        double value = args.begin()[index];
        if (!hasFmt || fmt.empty()) {
            AppendGeneral(out, value);
        } else {
            size_t fmtOffset = static_cast<size_t>(fmt.data() - pattern.data());
            AppendCustomNumber(out, value, ParsePattern(pattern, fmtOffset, fmt));
        }
        ++i;
    }
}

} // namespace engine
