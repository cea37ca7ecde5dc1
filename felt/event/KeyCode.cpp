/*
 * Translates keys to and from text and maps the modifier keys to their bits. Both text lookups
 * scan one constant table from the front, so a row added there serves both directions at once.
 * Nothing here changes state, so the calls need no order.
 */
#include "felt/event/KeyCode.h"

#include <cctype>
#include <string_view>

namespace felt {

namespace {

struct NamedKey {
    KeyCode code;
    const char* name;
};

// Each code and each name has one row, which makes the lookups inverse: F1 gives "f1", and "F1" or
// "f1" gives F1 back. Were a code or name repeated, the earlier row would win.
constexpr NamedKey kNames[] = {
    {KeyCode::UNKNOWN, "unknown"}, {KeyCode::BACK, "back"},       {KeyCode::ESCAPE, "escape"},
    {KeyCode::MENU, "menu"},
    {KeyCode::ENTER, "enter"},     {KeyCode::SPACE, "space"},     {KeyCode::TAB, "tab"},
    {KeyCode::BACKSPACE, "backspace"}, {KeyCode::DELETE, "delete"}, {KeyCode::UP, "up"},
    {KeyCode::DOWN, "down"},       {KeyCode::LEFT, "left"},       {KeyCode::RIGHT, "right"},
    {KeyCode::HOME, "home"},       {KeyCode::END, "end"},         {KeyCode::PAGE_UP, "pageup"},
    {KeyCode::PAGE_DOWN, "pagedown"},
    {KeyCode::F1, "f1"},   {KeyCode::F2, "f2"},   {KeyCode::F3, "f3"},   {KeyCode::F4, "f4"},
    {KeyCode::F5, "f5"},   {KeyCode::F6, "f6"},   {KeyCode::F7, "f7"},   {KeyCode::F8, "f8"},
    {KeyCode::F9, "f9"},   {KeyCode::F10, "f10"}, {KeyCode::F11, "f11"}, {KeyCode::F12, "f12"},
    {KeyCode::NUM_0, "0"}, {KeyCode::NUM_1, "1"}, {KeyCode::NUM_2, "2"}, {KeyCode::NUM_3, "3"},
    {KeyCode::NUM_4, "4"}, {KeyCode::NUM_5, "5"}, {KeyCode::NUM_6, "6"}, {KeyCode::NUM_7, "7"},
    {KeyCode::NUM_8, "8"}, {KeyCode::NUM_9, "9"},
    {KeyCode::A, "a"}, {KeyCode::B, "b"}, {KeyCode::C, "c"}, {KeyCode::D, "d"}, {KeyCode::E, "e"},
    {KeyCode::F, "f"}, {KeyCode::G, "g"}, {KeyCode::H, "h"}, {KeyCode::I, "i"}, {KeyCode::J, "j"},
    {KeyCode::K, "k"}, {KeyCode::L, "l"}, {KeyCode::M, "m"}, {KeyCode::N, "n"}, {KeyCode::O, "o"},
    {KeyCode::P, "p"}, {KeyCode::Q, "q"}, {KeyCode::R, "r"}, {KeyCode::S, "s"}, {KeyCode::T, "t"},
    {KeyCode::U, "u"}, {KeyCode::V, "v"}, {KeyCode::W, "w"}, {KeyCode::X, "x"}, {KeyCode::Y, "y"},
    {KeyCode::Z, "z"},
    {KeyCode::CTRL, "ctrl"}, {KeyCode::SHIFT, "shift"}, {KeyCode::ALT, "alt"},
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Equal lengths keep b[i] in range below and stop a prefix from matching: "page" is not
    // "pageup".
    if (a.size() != b.size()) return false;
    // The casts matter for bytes above 0x7F: where char is signed they would reach tolower as
    // negative values, which it does not accept.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

unsigned modifierOf(KeyCode code) {
    switch (code) {
        case KeyCode::CTRL:
            return MOD_CTRL;
        case KeyCode::SHIFT:
            return MOD_SHIFT;
        case KeyCode::ALT:
            return MOD_ALT;
        default:
            return MOD_NONE;
    }
}

const char* keyCodeName(KeyCode code) {
    for (const auto& key : kNames)
        if (key.code == code) return key.name;
    // Reached by a code that has no row, such as an integer cast to KeyCode.
    return "unknown";
}

KeyCode keyCodeFromName(const char* name) {
    // Must come before the loop, where the name becomes a string_view: building one from null is
    // undefined.
    if (!name) return KeyCode::UNKNOWN;
    for (const auto& key : kNames)
        if (equalsIgnoringCase(name, key.name)) return key.code;
    return KeyCode::UNKNOWN;
}

}  // namespace felt
