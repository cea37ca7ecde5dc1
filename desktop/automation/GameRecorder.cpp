/*
 * Writes the input of a game as script lines with frame counts between them, so that a replay can
 * give each one before the same frame. Events come in through observe and script commands through
 * noteCommand; lineAt turns the gap between stamp_ and written_ into a "frames" line first. Until
 * checkGame finds a running game and writes its deal, lines wait in early_. For each frame
 * beginFrame must come first, then frameWillRun if the frame is drawn, as frameHook does it;
 * finish writes the remaining frames and closes the file.
 */
#include "desktop/automation/GameRecorder.h"

#include <charconv>

#include "desktop/automation/DealFile.h"
#include "desktop/automation/OutputFile.h"
#include "desktop/automation/TableTargets.h"
#include "desktop/automation/TerminalText.h"
#include "felt/backend/View.h"
#include "felt/event/KeyCode.h"
#include "scene/MainScene.h"

namespace automation {

namespace {

std::string number(float value) {
    // The shortest text that reads back as the same float: a replay touches the same point.
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

std::string touchLine(const char* verb, const felt::InputEvent& event) {
    std::string out = std::string(verb) + " " + number(event.point.x) + " " + number(event.point.y);
    // Touch 0 is left implicit: "down 10 20" is touch 0, "down 10 20 1" is touch 1.
    if (event.touchId != 0) out += " " + std::to_string(event.touchId);
    return out;
}

std::string dealLine(const std::vector<Card>& deal) {
    std::string out = "deal";
    for (const Card& card : deal) out += " " + DealFile::cardName(card);
    return out;
}

}  // namespace

std::unique_ptr<GameRecorder> GameRecorder::open(const std::string& path, std::string& error) {
    std::string reason;
    std::FILE* file = openOutput(path, reason);
    if (!file) {
        error = printable(path) + ": cannot write the recording: " + reason;
        return nullptr;
    }
    std::unique_ptr<GameRecorder> recorder(new GameRecorder(file, path));
    GameRecorder* self = recorder.get();
    // The observer keeps a plain pointer. It stays valid when the unique_ptr is moved, and
    // finish(), which the destructor also calls, removes the observer before the object goes.
    felt::View::setInputObserver([self](const felt::InputEvent& event) { self->observe(event); });
    return recorder;
}

GameRecorder::GameRecorder(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}

GameRecorder::~GameRecorder() {
    // Does nothing more after an explicit finish(), since file_ is null by then. A write error
    // found only here is not reported.
    finish();
}

void GameRecorder::beginFrame(std::uint64_t frame) {
    stamp_ = frame;
    checkGame();
}

void GameRecorder::frameWillRun() {
    // Must come before the increment: a game started by input since beginFrame belongs before this
    // frame, not the next.
    checkGame();
    ++stamp_;
    frameRan_ = true;
}

void GameRecorder::noteCommand(const std::string& text) {
    if (!dealWritten_) {
        early_.emplace_back(stamp_, text);
        return;
    }
    line(text);
}

void GameRecorder::noteRestart() {
    // The old game's deal is written while the old frame numbers still hold. The "restart" line
    // then brings out the frames not yet written, and only after that do both counters go back to
    // 0 together.
    checkGame();
    line("restart");
    stamp_ = written_ = 0;
}

// When frame 5 is drawn, stamp_ becomes 6 and frameRan_ is set. If the look in beginFrame(6) then
// finds a new deal, it is stamped 5 and so comes before that frame. A second look before frame 6
// finds the flag cleared and stamps 6.
void GameRecorder::checkGame() {
    if (!file_) return;
    // Only the first look after a frame can find a game that frame started.
    const std::uint64_t startedAt = frameRan_ && stamp_ > 0 ? stamp_ - 1 : stamp_;
    frameRan_ = false;
    MainScene* game = TableTargets::runningGame();
    if (!game) return;
    const std::vector<Card>& deal = game->getDealOrder();
    // A game with the same cards in the same order is not told apart from the last one, so it adds
    // no deal line.
    if (dealWritten_ && deal.size() == lastDeal_.size() &&
        std::equal(deal.begin(), deal.end(), lastDeal_.begin(),
                   [](const Card& a, const Card& b) { return a.isSame(b); }))
        return;
    if (!dealWritten_) {
        dealWritten_ = true;
        lastDeal_ = deal;
        // A fresh game is still being dealt in its first frame; a restored one is already in play.
        if (game->getMoveStatus() != MOVE_STATUS::NONE) {
            writeRaw("# resumed from the saved game of the data directory: replay in a copy of it\n");
            writeRaw("# " + dealLine(deal) + "\n");
        } else {
            writeRaw(dealLine(deal) + "\n");
        }
        writeRaw("# recorded by tavolin8; replay with: tavolin8 --headless --script FILE\n");
        // The waiting lines keep their own stamps: three lines noted at 0, 0 and 3 become two
        // lines, "frames 3", and the third line.
        for (const auto& [stamp, text] : early_) {
            if (stamp > written_) {
                writeRaw("frames " + std::to_string(stamp - written_) + "\n");
                written_ = stamp;
            }
            writeRaw(text + "\n");
        }
        early_.clear();
        return;
    }
    lastDeal_ = deal;
    lineAt(startedAt, dealLine(deal));
}

void GameRecorder::observe(const felt::InputEvent& event) {
    using Type = felt::InputEvent::Type;
    // A game that began in this very frame (the touch before this one started it) is written first.
    checkGame();
    switch (event.type) {
        case Type::TOUCH_BEGAN:
            line(touchLine("down", event));
            break;
        case Type::TOUCH_MOVED:
            line(touchLine("move", event));
            break;
        case Type::TOUCH_ENDED:
            line(touchLine("up", event));
            break;
        case Type::TOUCH_CANCELLED:
            line(touchLine("cancel", event));
            break;
        case Type::KEY_PRESSED:
        case Type::KEY_RELEASED:
            // Keys without a name reach nothing in the game.
            if (event.key == felt::KeyCode::UNKNOWN) break;
            line(std::string(event.type == Type::KEY_RELEASED ? "key-up "
                             : event.repeat                     ? "key-repeat "
                                                                : "key-down ") +
                 felt::keyCodeName(event.key));
            break;
        case Type::WHEEL:
            // The vertical steps come before the horizontal ones, which are left out when they are
            // 0.
            line("wheel " + number(event.point.x) + " " + number(event.point.y) + " " + number(event.steps.y) +
                 (event.steps.x != 0 ? " " + number(event.steps.x) : std::string()));
            break;
        case Type::BACKGROUND:
            line("background");
            break;
        case Type::FOREGROUND:
            line("foreground");
            break;
    }
}

void GameRecorder::lineAt(std::uint64_t stamp, const std::string& text) {
    if (!file_) return;
    if (!dealWritten_) {
        early_.emplace_back(stamp, text);
        return;
    }
    // With 5 frames written and a stamp of 12 this gives "frames 7". More input before the same
    // frame adds no further count, and a stamp below written_ adds none either.
    if (stamp > written_) {
        writeRaw("frames " + std::to_string(stamp - written_) + "\n");
        written_ = stamp;
    }
    writeRaw(text + "\n");
}

void GameRecorder::writeRaw(const std::string& text) {
    if (!file_) return;
    // A failure is only remembered here; recording goes on, and finish() returns it at the end.
    if (std::fputs(text.c_str(), file_) < 0 || std::fflush(file_) != 0) failed_ = true;
}

bool GameRecorder::finish() {
    // A repeated call gives the result of the first one again.
    if (!file_) return !failed_;
    // The observer goes before the file is closed, so no later event reaches this recorder.
    felt::View::setInputObserver({});
    if (!dealWritten_) {
        // No game ever ran: keep what was noted.
        dealWritten_ = true;
        for (const auto& [stamp, text] : early_) writeRaw(text + "\n");
    }
    // Without this the frames drawn after the last input would be missing, and the replay would be
    // shorter than the game.
    if (stamp_ > written_) writeRaw("frames " + std::to_string(stamp_ - written_) + "\n");
    written_ = stamp_;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

std::function<bool(std::uint64_t)> GameRecorder::frameHook(std::function<bool(std::uint64_t)> next) {
    // beginFrame runs before `next`, so input that `next` causes is stamped with this frame. When
    // `next` returns false the frame is not counted as drawn. The hook holds `this`, so the
    // recorder must outlive it.
    return [this, next = std::move(next)](std::uint64_t frame) {
        beginFrame(frame);
        const bool run = next ? next(frame) : true;
        if (run) frameWillRun();
        return run;
    };
}

}  // namespace automation
