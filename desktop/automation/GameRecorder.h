// Writes the input a game receives as a script that replays it: every touch, key and lifecycle change
// the view delivers, each after the frames that ran before it, plus the script commands that feed the
// game without the view (set, host answers, restart). The first line is the deal, so a shuffled game
// replays too; whenever a new game with another deal starts (New Game), its deal is written where it
// started. A game resumed from a saved game writes its deal as a comment: it replays in a copy of the
// same data directory.
//
// Lines are flushed as they are written, so a recording survives a crash of the game. One recorder
// at a time (it is the views' input observer while it lives). Game thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cards/Card.h"

namespace felt {
struct InputEvent;
}

namespace automation {

class GameRecorder {
public:
    // Opens (truncates) FILE; null with `error` ("FILE: reason") when it cannot be written.
    static std::unique_ptr<GameRecorder> open(const std::string& path, std::string& error);
    ~GameRecorder();
    GameRecorder(const GameRecorder&) = delete;
    GameRecorder& operator=(const GameRecorder&) = delete;

    // The run loop is about to call frame `frame` (0 for the first of a launch): input from now on
    // comes before that frame is drawn.
    void beginFrame(std::uint64_t frame);
    // The frame is being drawn now: later input comes before the next one.
    void frameWillRun();
    // A script command that reaches the game without the view (set, host, quit), written as given.
    void noteCommand(const std::string& text);
    // The game is launched again: "restart", and frames count from 0 again.
    void noteRestart();
    // Writes a deal line when the running game's deal differs from the last one written. A game
    // that began inside the frame just drawn is written before that frame: it was started by a
    // function queued on the game thread (a host answer such as the end of an advertisement), and
    // those run first in a frame, before anything moves.
    void checkGame();
    // The frames after the last input, then the file is closed. False when a write failed.
    bool finish();

    // For a run without a script: a RunOptions::beforeFrame that records frames and calls `next`.
    std::function<bool(std::uint64_t)> frameHook(std::function<bool(std::uint64_t)> next = {});

private:
    explicit GameRecorder(std::FILE* file, std::string path);
    void observe(const felt::InputEvent& event);
    void line(const std::string& text) { lineAt(stamp_, text); }
    void lineAt(std::uint64_t stamp, const std::string& text);
    void writeRaw(const std::string& text);

    std::FILE* file_;
    std::string path_;
    std::uint64_t stamp_ = 0;    // the frame the next input comes before
    std::uint64_t written_ = 0;  // frames already accounted for in the file
    bool frameRan_ = false;      // a frame was drawn since the last check of the game
    bool dealWritten_ = false;
    std::vector<Card> lastDeal_;
    // Lines noted before the first deal line (the set-up of a script): written right after it.
    std::vector<std::pair<std::uint64_t, std::string>> early_;
    bool failed_ = false;
};

}  // namespace automation
