// std::to_chars and std::from_chars for float and double, which the C++ library of Emscripten 3.1
// (libc++ 13) does not have yet. The browser build includes this file ahead of every source
// (-include), so the engine's and the automation's number texts are the same as the native build's:
// - to_chars(first, last, value): the shortest digits that read back as the same value, in fixed or
//   scientific notation, whichever is shorter (fixed on a tie), as the standard has it;
// - to_chars(first, last, value, format, precision): printf's %f, %e or %g with that precision;
// - from_chars(first, last, value): a decimal number in the general format (no leading blank or
//   '+', no "0x"); out of range leaves `value` alone and says result_out_of_range.
// Built on snprintf and strtod/strtof of the C library, correctly rounded in Emscripten's musl.
#pragma once

#ifdef __cplusplus
#include <charconv>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

_LIBCPP_BEGIN_NAMESPACE_STD

namespace tavolin8_charconv {

template <class T>
T readBack(const char* text) {
    if constexpr (sizeof(T) == sizeof(float))
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

inline to_chars_result copyOut(char* first, char* last, const char* text, std::size_t length) {
    if (static_cast<std::size_t>(last - first) < length) return {last, errc::value_too_large};
    std::memcpy(first, text, length);
    return {first + length, errc()};
}

// The shortest text that reads back as `value`, as the standard's plain to_chars: fixed or scientific,
// whichever is shorter (fixed on a tie), the nearest of equally short ones.
template <class T>
to_chars_result shortest(char* first, char* last, T value) {
    if (std::isnan(value)) return copyOut(first, last, std::signbit(value) ? "-nan" : "nan", std::signbit(value) ? 4 : 3);
    if (std::isinf(value)) return copyOut(first, last, value < 0 ? "-inf" : "inf", value < 0 ? 4 : 3);
    if (value == 0) return copyOut(first, last, std::signbit(value) ? "-0" : "0", std::signbit(value) ? 2 : 1);
    // The fewest digits that read back: if some number of digits does, every larger one does too,
    // so halve the range (9 or 17 digits always do).
    char sci[48];
    int low = 1, high = sizeof(T) == sizeof(float) ? 9 : 17;
    while (low < high) {
        const int mid = (low + high) / 2;
        std::snprintf(sci, sizeof sci, "%.*e", mid - 1, static_cast<double>(value));
        if (readBack<T>(sci) == value)
            high = mid;
        else
            low = mid + 1;
    }
    const int digits = low;
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
    // sci is [-]d[.ddd]e(+|-)XX: the digits and the decimal exponent.
    const char* p = sci;
    std::string out, mantissa;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    const char* e = std::strchr(p, 'e');
    for (const char* q = p; q < e; ++q)
        if (*q != '.') mantissa += *q;
    const int exponent = std::atoi(e + 1);
    // Scientific: as printf spells it (at least two exponent digits).
    std::string scientific(p, e);
    char exponentText[8];
    std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    scientific += exponentText;
    // Fixed: the same digits with the point moved, zeros added as needed.
    std::string fixed;
    const int n = static_cast<int>(mantissa.size());
    if (exponent >= n - 1) {
        // A whole number: of the texts as short, the standard wants the nearest, the exact digits.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
        fixed = whole;
    } else if (exponent >= 0) {
        fixed = mantissa.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                mantissa.substr(static_cast<std::size_t>(exponent + 1));
    } else {
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
    }
    out += fixed.size() <= scientific.size() ? fixed : scientific;
    return copyOut(first, last, out.data(), out.size());
}

template <class T>
to_chars_result printed(char* first, char* last, T value, chars_format format, int precision) {
    const char conversion = format == chars_format::fixed        ? 'f'
                            : format == chars_format::scientific ? 'e'
                            : format == chars_format::hex        ? 'a'
                                                                 : 'g';
    const char spec[] = {'%', '.', '*', conversion, '\0'};
    const int length = std::snprintf(nullptr, 0, spec, precision, static_cast<double>(value));
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), spec, precision, static_cast<double>(value));
    return copyOut(first, last, text.data(), static_cast<std::size_t>(length));
}

template <class T>
from_chars_result parse(const char* first, const char* last, T& value) {
    const char* p = first;
    if (p < last && *p == '-') ++p;
    // What the general format takes: digits with one point and an exponent, or inf / nan.
    const char* begin = p;
    bool anyDigit = false;
    while (p < last && *p >= '0' && *p <= '9') ++p, anyDigit = true;
    if (p < last && *p == '.') {
        ++p;
        while (p < last && *p >= '0' && *p <= '9') ++p, anyDigit = true;
    }
    if (!anyDigit) {
        auto startsWith = [&](const char* word) {
            const std::size_t n = std::strlen(word);
            if (static_cast<std::size_t>(last - begin) < n) return false;
            for (std::size_t i = 0; i < n; ++i)
                if ((begin[i] | 0x20) != word[i]) return false;
            return true;
        };
        const bool negative = begin != first;
        if (startsWith("infinity") || startsWith("inf")) {
            value = negative ? -INFINITY : INFINITY;
            return {begin + (startsWith("infinity") ? 8 : 3), errc()};
        }
        if (startsWith("nan")) {
            value = negative ? -NAN : NAN;
            const char* end = begin + 3;
            // nan(n-char-sequence)
            if (end < last && *end == '(') {
                const char* close = end + 1;
                while (close < last && (std::isalnum(static_cast<unsigned char>(*close)) || *close == '_')) ++close;
                if (close < last && *close == ')') end = close + 1;
            }
            return {end, errc()};
        }
        return {first, errc::invalid_argument};
    }
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-')) ++q;
        if (q < last && *q >= '0' && *q <= '9') {
            while (q < last && *q >= '0' && *q <= '9') ++q;
            p = q;
        }
    }
    const std::string text(first, p);
    errno = 0;
    T parsed;
    if constexpr (sizeof(T) == sizeof(float))
        parsed = std::strtof(text.c_str(), nullptr);
    else
        parsed = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE) return {p, errc::result_out_of_range};
    value = parsed;
    return {p, errc()};
}

}  // namespace tavolin8_charconv

inline to_chars_result to_chars(char* first, char* last, float value) {
    return tavolin8_charconv::shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return tavolin8_charconv::shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format, int precision) {
    return tavolin8_charconv::printed(first, last, value, format, precision);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
    return tavolin8_charconv::printed(first, last, value, format, precision);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
    return format == chars_format::general ? tavolin8_charconv::shortest(first, last, value)
                                           : tavolin8_charconv::printed(first, last, value, format, 17);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return tavolin8_charconv::parse(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return tavolin8_charconv::parse(first, last, value);
}

_LIBCPP_END_NAMESPACE_STD

#endif
#endif
