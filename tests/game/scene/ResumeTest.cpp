// Seeded random games through the scene (RandomPlay, with many draws so that games go through several
// recycles with played stock cards, and with New / Retry / a pasted deal and the settings and theme
// dialogs), each saved one to three times at a random moment — at rest, while a card flies, during a
// draw, during a choice among partners, right after an undo, while a card is held, while a dialog is
// open — and resumed each time by a new launch scene in the same data folder. The saved game must
// pass the check of a restore, the resumed game must show the same deal, table, stock, waste, history
// and clock, an undo after the resume must give the table from before the last move, and at the end
// undoing everything must give back the deal.
//
// A few hundred games by default; TAVOLIN8_RESUME_GAMES sets the number and TAVOLIN8_RESUME_SEED the
// first seed (scripts/resume runs the long form in parallel processes). The run ends with one line of
// figures on stdout.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/scene/RandomPlay.h"
#include "scene/SavedGame.h"
#include "store/DealCode.h"
#include "ui/SettingLayer.h"
#include "ui/ThemeLayer.h"

namespace {

constexpr int kDefaultGames = 300;

long envNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end && *end == '\0' && value >= 0 ? value : fallback;
}

// The moments at which a game is saved.
enum Moment { AT_REST, IN_FLIGHT, DRAWING, CHOOSING, AFTER_UNDO, HOLDING, DIALOG_OPEN, MOMENTS };
const char* const kMomentNames[MOMENTS] = {"at rest",       "a card in flight",    "a draw running",
                                           "a choice open", "right after an undo", "a card held",
                                           "a dialog open"};

// The data folder of the games in memory when the system has such a file system (/dev/shm), for the
// life of a test. Every rest of the table after a change writes the saved game and syncs it to the
// disk, which on a disk takes longer than playing.
class MemoryDir {
public:
    explicit MemoryDir(std::string fallback) : fallback_(std::move(fallback)) {
        std::error_code error;
        if (!std::filesystem::is_directory("/dev/shm", error)) return;
        std::string pattern = "/dev/shm/tavolin8-resume-XXXXXX";
        if (!::mkdtemp(pattern.data())) return;
        path_ = pattern + "/";
        felt::FileService::shared().setWritablePath(path_);
        felt::KeyValueStore::shared().reload();
    }
    ~MemoryDir() {
        if (path_.empty()) return;
        felt::FileService::shared().setWritablePath(fallback_);
        felt::KeyValueStore::shared().reload();
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    MemoryDir(const MemoryDir&) = delete;
    MemoryDir& operator=(const MemoryDir&) = delete;

private:
    std::string fallback_;
    std::string path_;
};

class ResumeTest : public scenetest::RandomPlay {
protected:
    void SetUp() override {
        RandomPlay::SetUp();
        memory = std::make_unique<MemoryDir>(dir.path());
    }

    std::unique_ptr<MemoryDir> memory;  // destroyed after the director
    // Many draws: a game of a few hundred actions turns the waste over several times.
    static constexpr scenetest::Mix kMix{40, 5, 4, 34, 12, 3, 2};

    struct Tally {
        long games = 0, saves = 0, wonBeforeSave = 0, undoneAfterResume = 0;
        long afterTwoRecycles = 0;     // saves with at least two recycles and played stock cards
        long cursorAfterPlayed = 0;    // a top waste card shown while the entry before the cursor is played
        long topEmptyAfterInPlay = 0;  // no top waste card while the entry before the cursor is in play
        std::array<long, MOMENTS> moments{};
    } tally;

    std::uint32_t seed = 0;
    int step = 0;
    std::deque<std::string> recent;   // the last actions, for the failure messages
    std::vector<std::string> before;  // the table before each recorded move (empty: not at rest)
    std::string dealt;                // the table as dealt

    // The table without the marks of cards not exactly at their places: a save finishes the moves,
    // but a card dropped without a partner may still be gliding back.
    std::string table() const {
        std::string text = dump();
        text.erase(std::remove(text.begin(), text.end(), '!'), text.end());
        return text;
    }
    std::string where() const {
        std::string text = "seed " + std::to_string(seed) + " step " + std::to_string(step) + ", deal " +
                           DealCode::encode(game->getDealOrder()) + ", last actions:";
        for (const std::string& action : recent) text += " | " + action;
        return text;
    }
    void note(const std::string& action) {
        recent.push_back(action);
        if (recent.size() > 16) recent.pop_front();
    }
    void removeSavedGame() {
        if (hasSavedGame()) felt::FileService::shared().removeFile(MainScene::savedGamePath());
    }
    bool popupOpen() const {
        return game->getChildByTag(MainScene::SETTING_LAYER_TAG) ||
               game->getChildByTag(MainScene::THEME_LAYER_TAG);
    }
    void backKey() {
        view()->keyReleased(felt::KeyCode::BACK);
        frames(1);
    }
    // Closes the open dialogs with the back key (which leaves the game when none is open).
    void closeDialogs() {
        for (int i = 0; i < 4 && (dialog() || popupOpen()); ++i) backKey();
        ASSERT_FALSE(dialog() || popupOpen()) << where();
    }

    // A new game began in this scene (a retry, a pasted deal): it is the deal of what follows.
    void began() {
        running();
        settle();
        dealt = table();
        before.clear();
    }
    // The New choice, or the dead-end dialog, is open: Retry, New Game (followed by a pasted deal,
    // so that the seed alone gives the game), Cancel or the back key.
    void answerDialog() {
        const int choice = roll(8);
        if (choice < 3) {
            note("retry");
            tapDialogButton(MsgDlg::MIDDLE_TAG);
            began();
        } else if (choice < 4) {
            note("new game, then a pasted deal");
            felt::KeyValueStore::shared().setInt("newGamesKey", 0);  // no advertisement in between
            tapDialogButton(MsgDlg::OK_TAG);
            running();
            settle();
            checkRest(where() + " (a new game)");
            game->playDeal(shuffledDeal());
            frames(1);
            began();
        } else if (choice < 6) {
            note("cancel the dialog");
            tapDialogButton(MsgDlg::CANCEL_TAG);
        } else {
            note("close the dialog with the back key");
            backKey();
        }
    }
    // Opens the settings, the themes or the New choice.
    void openDialog() {
        const std::vector<MenuIconText*> buttons = menuButtons();  // Settings, Themes, Undo, Hint, New
        ASSERT_EQ(buttons.size(), 5u);
        const int which = roll(3);
        note(which == 0 ? "open the settings" : which == 1 ? "open the themes" : "New");
        tap(centreOf(buttons[which == 2 ? 4 : which]));
    }

    // A card with two partners or more: tapping it opens a choice.
    CardSprite* cardWithChoice() const {
        const std::vector<CardSprite*> open = openCards();
        for (CardSprite* card : open) {
            int partners = 0;
            for (CardSprite* other : open) partners += pairs(card, other) ? 1 : 0;
            if (partners >= 2) return card;
        }
        return nullptr;
    }

    // Brings the game to `moment` (or as near as the table allows).
    void reach(Moment moment) {
        if (moment != DIALOG_OPEN && (dialog() || popupOpen())) {
            note("close the dialog with the back key");
            closeDialogs();
        }
        switch (moment) {
            case AT_REST:
                settle();
                break;
            case IN_FLIGHT: {
                std::string what;
                if (game->getMoveStatus() == MOVE_STATUS::TINT || !takeCards(what)) what = act(kMix);
                note(what);
                frames(roll(4));
                break;
            }
            case DRAWING:
                note("draw");
                tapDraw();
                frames(roll(4));
                break;
            case CHOOSING:
                settle();
                if (CardSprite* card =
                        game->getMoveStatus() == MOVE_STATUS::TINT ? nullptr : cardWithChoice()) {
                    note("tap " + scenetest::faceName(*card->getCard()) + " (a choice)");
                    touch(card->getPosition());
                }
                break;
            case AFTER_UNDO:
                note("undo");
                tapUndo();
                frames(roll(3));
                break;
            case HOLDING: {
                settle();
                const std::vector<CardSprite*> open = openCards();
                if (open.empty() || game->getMoveStatus() == MOVE_STATUS::TINT) break;
                CardSprite* card = open[roll(static_cast<int>(open.size()))];
                note("hold " + scenetest::faceName(*card->getCard()));
                const felt::Vec2 from = card->getPosition();
                view()->touchBegan(1, from);
                frames(1);
                view()->touchMoved(1, from + felt::Vec2(static_cast<float>(roll(120)), 40));
                frames(1);
                break;
            }
            case DIALOG_OPEN:
                if (!dialog() && !popupOpen()) openDialog();
                frames(roll(12));
                break;
            case MOMENTS:
                break;
        }
    }

    // Counts what the saved game shows of the stock.
    void count(const VariantMap& saved) {
        const VariantMap& stock = saved.at("d").asValueMap();
        const VariantList& entries = stock.at("stack").asValueVector();
        const int cursor = stock.at("index").asInt();
        bool played = false;
        for (const Variant& entry : entries) played |= !entry.asValueMap().at("valid").asBool();
        int recycles = 0;
        for (const Variant& record : saved.at("h").asValueVector())
            recycles += Command(record.asValueMap()).getType() == Command::BACK_ALL_CARDS ? 1 : 0;
        if (played && recycles >= 2) ++tally.afterTwoRecycles;
        if (cursor == 0) return;
        const bool beforeInPlay = entries[cursor - 1].asValueMap().at("valid").asBool();
        if (stock.count("card1") && !beforeInPlay) ++tally.cursorAfterPlayed;
        if (!stock.count("card1") && stock.count("card2") && beforeInPlay) ++tally.topEmptyAfterInPlay;
    }

    // Saves at `moment` and resumes in a new launch scene; false when the game has ended (won).
    bool saveAndResume(Moment moment, bool last, bool atRest) {
        const std::string tableBefore = atRest ? table() : std::string();
        const std::size_t recorded = game->historyRef().size();
        const MainScene* playing = game;
        reach(moment);
        if (running() != playing) ADD_FAILURE() << "reaching the moment left the game: " << where();
        if (HasFailure()) return false;
        game->saveCardsInfo();
        if (game->getMoveStatus() == MOVE_STATUS::CLEAR) {
            // Won (perhaps by the move the save finished): nothing to resume.
            EXPECT_FALSE(hasSavedGame()) << where();
            ++tally.wonBeforeSave;
            return false;
        }
        // The move or undo made to reach the moment has ended now: the save finished it.
        if (game->historyRef().size() > recorded) before.push_back(tableBefore);
        if (game->historyRef().size() < recorded && !before.empty()) {
            if (!before.back().empty()) {
                EXPECT_EQ(table(), before.back()) << "undone, then saved: " << where();
            }
            before.pop_back();
        }
        ++tally.saves;
        ++tally.moments[moment];
        if (!hasSavedGame()) {
            ADD_FAILURE() << "nothing saved, " << kMomentNames[moment] << ": " << where();
            return false;
        }
        const VariantMap saved = savedGame();
        std::string reason;
        if (!SavedGame::isValid(saved, &reason)) {
            ADD_FAILURE() << "the saved game is refused (" << reason << "), " << kMomentNames[moment] << ": "
                          << where() << "\n"
                          << table();
            return false;
        }
        count(saved);
        const std::string left = table();
        const float time = game->getTime();
        const std::vector<Card> deal = game->getDealOrder();
        const bool retry = game->isRetryGame();

        start();  // the next launch, in the same data folder
        const std::string context = std::string("resumed from ") + kMomentNames[moment] + ": " + where();
        EXPECT_EQ(table(), left) << context;
        EXPECT_FLOAT_EQ(game->getTime(), time) << context;
        EXPECT_FALSE(game->isTimerRunning()) << context;
        EXPECT_EQ(game->isRetryGame(), retry) << context;
        EXPECT_EQ(game->getDealOrder().size(), deal.size()) << context;
        for (std::size_t i = 0; i < deal.size() && i < game->getDealOrder().size(); ++i)
            EXPECT_TRUE(game->getDealOrder()[i].isSame(deal[i])) << context << ": deal card " << i;
        checkRest(context);
        if (HasFailure()) return false;

        // An undo gives the table from before the last move. (After the last resume of the game also
        // when no move was made since: the undos down to the deal follow anyway.)
        if (game->historyRef().canUndo() && (last || roll(2) == 0)) {
            note("undo after the resume");
            tapUndo();
            settle();
            checkRest(context + ", undone");
            EXPECT_FALSE(before.empty()) << context;
            if (!before.empty()) {
                if (!before.back().empty()) {
                    EXPECT_EQ(table(), before.back()) << context << ", undone";
                    ++tally.undoneAfterResume;
                }
                before.pop_back();
            }
        }
        return !HasFailure();
    }

    // One action of play, the dialogs included; keeps the tables before the moves.
    void playStep(bool& atRest) {
        if (dialog()) {
            answerDialog();
            settle();
            atRest = true;
            return;
        }
        if (popupOpen()) {
            note("close the popup with the back key");
            closeDialogs();
            settle();
            atRest = true;
            return;
        }
        if (game->getMoveStatus() != MOVE_STATUS::TINT && roll(100) < 3) {
            openDialog();
            settle();
            atRest = true;
            return;
        }
        const std::string table = atRest ? this->table() : std::string();
        const std::size_t recorded = game->historyRef().size();
        const MainScene* playing = game;
        note(act(kMix));
        ASSERT_EQ(running(), playing) << "a card action left the game: " << where();
        const std::size_t now = game->historyRef().size();
        const bool undid = now < recorded;
        if (now > recorded) before.push_back(table);
        atRest = undid || roll(10) != 0;  // an undo is always awaited before it is compared
        if (!atRest) {
            frames(roll(8));
            return;
        }
        settle();
        if (game->getMoveStatus() == MOVE_STATUS::CLEAR) return;
        checkRest(where());
        if (undid) {
            if (before.empty()) {
                ADD_FAILURE() << "an undo with no move recorded: " << where();
                return;
            }
            if (!before.back().empty()) {
                EXPECT_EQ(this->table(), before.back()) << "undone: " << where();
            }
            before.pop_back();
        }
    }

    void playGame(std::uint32_t gameSeed) {
        seed = gameSeed;
        step = 0;
        recent.clear();
        const std::vector<Card> deal = seededDeal(seed);
        removeSavedGame();  // a retry scene must not resume the file of the game before
        start(deal, false);
        began();
        ++tally.games;

        const int steps = 120 + roll(240);
        std::vector<int> saves{steps};  // the last save ends the game
        for (int extra = roll(3); extra > 0; --extra) saves.push_back(roll(steps));
        std::sort(saves.begin(), saves.end());
        std::size_t nextSave = 0;
        bool atRest = true;
        for (step = 0; step <= steps && !HasFailure(); ++step) {
            if (game->getMoveStatus() == MOVE_STATUS::CLEAR) {
                ++tally.wonBeforeSave;
                return;
            }
            if (nextSave < saves.size() && saves[nextSave] == step) {
                while (nextSave < saves.size() && saves[nextSave] == step) ++nextSave;
                const bool last = nextSave == saves.size();
                if (!saveAndResume(static_cast<Moment>(roll(MOMENTS)), last, atRest) || last) break;
                atRest = true;
                continue;
            }
            playStep(atRest);
        }
        if (HasFailure() || game->getMoveStatus() == MOVE_STATUS::CLEAR) return;

        // Undoing everything gives back the deal.
        closeDialogs();
        settle();
        if (game->getMoveStatus() == MOVE_STATUS::TINT) touch(kEmptyTable);  // undo waits for the choice
        for (int undo = 0; game->historyRef().canUndo() && undo < 2 * steps; ++undo) {
            tapUndo();
            settle();
        }
        checkRest("all undone: " + where());
        EXPECT_FALSE(game->historyRef().canUndo()) << where();
        EXPECT_EQ(table(), dealt) << "all undone: " << where();
        EXPECT_EQ(cardSprites(), 28) << where();
    }
};

TEST_F(ResumeTest, RandomGamesSavedAtAnyMomentResumeAsTheyWereLeft) {
    const long games = envNumber("TAVOLIN8_RESUME_GAMES", kDefaultGames);
    const long first = envNumber("TAVOLIN8_RESUME_SEED", 0);
    for (long i = 0; i < games && !HasFailure(); ++i) playGame(static_cast<std::uint32_t>(first + i));

    std::printf(
        "resume: seeds %ld-%ld: %ld games, %ld saved and resumed, %ld lost, %ld won before a save, "
        "%ld undos after a resume compared, %ld saves after two recycles with played stock cards, "
        "%ld with the top waste card over a played entry before the cursor, %ld with no top card "
        "over one in play; moments:",
        first, first + games - 1, tally.games, tally.saves, HasFailure() ? 1L : 0L, tally.wonBeforeSave,
        tally.undoneAfterResume, tally.afterTwoRecycles, tally.cursorAfterPlayed, tally.topEmptyAfterInPlay);
    for (int m = 0; m < MOMENTS; ++m)
        std::printf(" %s %ld%s", kMomentNames[m], tally.moments[m], m + 1 < MOMENTS ? "," : "\n");
    if (HasFailure()) return;

    // The run went where the faults were: through recycles with played stock cards, and to the
    // cursor positions that Undo of a draw and of a recycle leave.
    if (games >= kDefaultGames) {
        EXPECT_GE(tally.saves, games);
        EXPECT_GE(tally.afterTwoRecycles, games / 10);
        EXPECT_GE(tally.cursorAfterPlayed, 5);
        for (int m = 0; m < MOMENTS; ++m) EXPECT_GE(tally.moments[m], games / 20) << kMomentNames[m];
    }
}

}  // namespace
