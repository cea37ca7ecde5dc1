#include "desktop/automation/TerminalText.h"

namespace automation {

namespace {

// The length of the well-formed UTF-8 character at the start of `text`, or 0 when it is not one
// (a stray continuation byte, a cut, an overlong form, a surrogate, a value above U+10FFFF).
std::size_t characterLength(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        if (first == 0xE0) low = 0xA0;
        if (first == 0xED) high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0) low = 0x90;
        if (first == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = characterLength(text.substr(i));
        const auto first = static_cast<unsigned char>(text[i]);
        const bool control = length == 1 ? (first < 0x20 || first == 0x7F)
                                         : length == 2 && first == 0xC2 &&
                                               static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (length == 0 || control) {
            shown += '?';
            i += length == 0 ? 1 : length;
        } else {
            shown.append(text, i, length);
            i += length;
        }
    }
    return shown;
}

std::string inQuotes(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return "'" + printable(text) + "'";
    std::size_t cut = limit;
    // Back to the first byte of the character the limit falls in (at most three continuation bytes).
    for (std::size_t back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    return "'" + printable(text.substr(0, cut)) + "...'";
}

}  // namespace automation
