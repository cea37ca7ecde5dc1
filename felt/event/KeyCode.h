// Keys the game can react to. The phone's back key is BACK; Escape on the desktop keyboard is ESCAPE,
// a key of its own (a desktop player presses it to drop what is going on, not to leave).
#pragma once

namespace felt {

enum class KeyCode {
    UNKNOWN,
    BACK,
    ESCAPE,
    MENU,
    ENTER,
    SPACE,
    TAB,
    BACKSPACE,
    DELETE,
    UP,
    DOWN,
    LEFT,
    RIGHT,
    HOME,
    END,
    PAGE_UP,
    PAGE_DOWN,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    NUM_0, NUM_1, NUM_2, NUM_3, NUM_4, NUM_5, NUM_6, NUM_7, NUM_8, NUM_9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    // Modifiers are keys of their own: a listener that cares (Ctrl+V) follows their press and release.
    CTRL,
    SHIFT,
    ALT,
};

// The modifier keys held, a bit each: a key event carries them (Event::getModifiers).
enum KeyModifier : unsigned { MOD_NONE = 0, MOD_CTRL = 1u << 0, MOD_SHIFT = 1u << 1, MOD_ALT = 1u << 2 };
// The bit of a modifier key (CTRL, SHIFT, ALT); MOD_NONE for every other key.
unsigned modifierOf(KeyCode code);

// A stable lower-case name ("back", "escape", "enter", "a", "f1", "0"), for logs and scripts; "unknown" for
// UNKNOWN.
const char* keyCodeName(KeyCode code);
// The key of a name given by keyCodeName (case-insensitive); UNKNOWN for anything else.
KeyCode keyCodeFromName(const char* name);

}  // namespace felt
