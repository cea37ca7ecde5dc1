// One command of an automation script, as the parser read it. Arguments are checked by the parser;
// the runner only carries them out. Coordinates are design points (origin bottom left, y up).
#pragma once

#include <string>
#include <vector>

#include "cards/Card.h"

namespace automation {

enum class CommandKind {
    FRAMES,      // frames N
    IDLE,        // idle [MAX] | idle workers [MAX]
    DOWN,        // down X Y [ID]
    MOVE,        // move X Y [ID]
    UP,          // up X Y [ID]
    CANCEL,      // cancel [X Y [ID]]
    TAP,         // tap X Y
    DRAG,        // drag X1 Y1 X2 Y2 [FRAMES]
    TAP_CARD,    // tap-card CARD
    DRAG_CARD,   // drag-card CARD ONTO [FRAMES]
    TAP_NODE,    // tap-node NAME | tap-node dialog-button TAG [TYPE]
    KEY,         // key NAME (press and release)
    KEY_DOWN,    // key-down NAME
    KEY_UP,      // key-up NAME
    KEY_REPEAT,  // key-repeat NAME: a press repeated while the key is held
    WHEEL,       // wheel X Y STEPS [ACROSS]: the mouse wheel turned over a point
    BACKGROUND,  // background
    FOREGROUND,  // foreground
    QUIT,        // quit
    HOST,        // host selectedColor|pickGalleryEnd|pickGalleryError|adsDismiss ...
    SET,         // set KEY TYPE VALUE
    RESTART,     // restart
    SCREENSHOT,  // screenshot FILE
    DUMP,        // dump FILE | dump -
    EXPECT,      // expect PATH OP VALUE
    DEAL,        // deal CARD x 52
    PLAY_HINT,   // play-hint: plays what the shown hint shows
};

enum class ExpectOp { EQ, NE, LT, LE, GT, GE, CONTAINS };
enum class SetType { BOOL, INT, FLOAT, STRING };

struct ScriptCommand {
    CommandKind kind = CommandKind::FRAMES;
    int line = 0;      // 1-based line of the script
    std::string text;  // the command as written, without its comment (recordings copy it)

    // FRAMES/IDLE: frames; DRAG/DRAG_CARD: frames of the moves; touches: the touch id.
    int count = 0;
    // DOWN/MOVE/UP/CANCEL/TAP: x y; DRAG: x1 y1 x2 y2; WHEEL: x y, steps up, steps right. CANCEL
    // without a point: empty.
    std::vector<float> point;
    // TAP_CARD/DRAG_CARD: the card (and `onto`); DEAL: the 52 cards.
    std::vector<Card> cards;
    // IDLE: "workers" for the form that waits for the worker threads alone, else empty;
    // TAP_NODE: the control ("undo", ..., or "dialog-button" with `count` = tag); KEY*: the key name;
    // HOST: the answer's name; SET: the key; SCREENSHOT/DUMP: the file ("-" = standard output);
    // EXPECT: the JSON pointer.
    std::string name;
    // HOST: the answer's arguments (booleans 0/1, colour channels as given).
    std::vector<int> ints;
    // SET: the value as text; EXPECT: the expected value as JSON text; TAP_NODE: the control type of
    // a dialog-button (empty: any).
    std::string value;
    SetType setType = SetType::STRING;
    ExpectOp op = ExpectOp::EQ;
};

}  // namespace automation
