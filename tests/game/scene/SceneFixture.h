// The game scene on the headless director with a fresh writable directory: deals a fixed game (or a
// shuffled one), steps frames of 1/60 s and plays touches at design points. Also: a text dump of the
// whole table for exact before/after comparisons, the checks that must hold whenever the table is at
// rest, deal files, and a player for the move scripts kept in tests/data.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cards/CardSprite.h"
#include "felt/action/ActionManager.h"
#include "felt/backend/HeadlessView.h"
#include "felt/base/Random.h"
#include "felt/core/Director.h"
#include "felt/io/FileService.h"
#include "felt/scene/Label.h"
#include "felt/scene/Scene.h"
#include "felt/ui/Button.h"
#include "game/store/WritableDir.h"
#include "history/Command.h"
#include "scene/MainScene.h"
#include "stock/Deck.h"
#include "support/NodeQueries.h"
#include "support/PackDeal.h"
#include "tableau/Pyramid.h"
#include "ui/MenuIconText.h"
#include "ui/MsgDlg.h"

namespace scenetest {

// tests/data, next to this folder's parent.
inline std::filesystem::path dataDir() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data";
}

// "c01" ... "s13", the face frame names without ".png".
inline std::string faceName(const Card& card) {
    static const char suits[] = "cdhs";
    char text[8];
    std::snprintf(text, sizeof text, "%c%02d", card.type >= 0 && card.type < 4 ? suits[card.type] : '?',
                  card.number);
    return text;
}

inline std::optional<Card> parseFace(const std::string& name) {
    static const std::string suits = "cdhs";
    if (name.size() != 3 || suits.find(name[0]) == std::string::npos || !std::isdigit(name[1]) ||
        !std::isdigit(name[2]))
        return std::nullopt;
    const int number = std::stoi(name.substr(1));
    if (number < 1 || number > 13) return std::nullopt;
    return Card(number, static_cast<Card::Type>(suits.find(name[0])));
}

// A deal file: 52 face names in deal order (the pyramid apex first, then the stock), `#` comments.
// The pyramid cards come face up, the stock face down, as a deal leaves them.
inline std::vector<Card> readDealFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::vector<Card> deal;
    std::set<std::string> seen;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        for (std::string word; words >> word;) {
            std::optional<Card> card = parseFace(word);
            EXPECT_TRUE(card && seen.insert(word).second) << path << ": bad or repeated card " << word;
            if (!card) continue;
            card->status = deal.size() < 28 ? Card::OPENED : Card::NOT_OPENED;
            deal.push_back(*card);
        }
    }
    EXPECT_EQ(deal.size(), 52u) << path;
    return deal;
}

using testsupport::packDeal;

// A deal whose pyramid is `pyramid` (28 names, apex first) and whose stock is `stock` (any number of
// names, drawn in that order); the cards named nowhere complete the stock in pack order.
inline std::vector<Card> dealOf(const std::vector<std::string>& pyramid,
                                const std::vector<std::string>& stock) {
    std::vector<Card> deal;
    std::set<std::pair<int, int>> used;
    auto take = [&](const std::string& name, int status) {
        std::optional<Card> card = parseFace(name);
        EXPECT_TRUE(card && used.insert({card->number, card->type}).second) << name;
        if (!card) return;
        card->status = status;
        deal.push_back(*card);
    };
    EXPECT_EQ(pyramid.size(), 28u);
    for (const auto& name : pyramid) take(name, Card::OPENED);
    for (const auto& name : stock) take(name, Card::NOT_OPENED);
    for (const Card& card : packDeal())
        if (!used.count({card.number, card.type})) take(faceName(card), Card::NOT_OPENED);
    return deal;
}

// Edits a saved game so that only the pyramid places `keep` (x, y) still hold their cards, every
// uncovered one of them listed as playable, and (when `stockPlayed`) every stock card has been
// played. The history is emptied: the edited table is where the restored game begins.
inline void keepOnly(VariantMap& saved, const std::set<std::pair<int, int>>& keep, bool stockPlayed) {
    VariantMap& pyramid = saved["p"].asValueMap();
    VariantList active;
    for (int y = 0; y < 7; ++y) {
        VariantList& row = pyramid["c_" + std::to_string(y)].asValueVector();
        for (int x = 0; x <= y; ++x) {
            VariantMap& place = row[x].asValueMap();
            if (!keep.count({x, y})) {
                place = VariantMap{{"valid", false}};
                continue;
            }
            if (y < 6 && (keep.count({x, y + 1}) || keep.count({x + 1, y + 1}))) continue;
            VariantMap entry{{"num", place["num"]}, {"type", place["type"]}, {"status", place["status"]}};
            entry["x"] = x;
            entry["y"] = y;
            active.emplace_back(std::move(entry));
        }
    }
    pyramid["active"] = std::move(active);
    if (stockPlayed) {
        VariantMap& stock = saved["d"].asValueMap();
        for (Variant& entry : stock["stack"].asValueVector()) entry.asValueMap()["valid"] = false;
        stock["index"] = 24;
        stock["remain"] = 0;
        stock.erase("card1");
        stock.erase("card2");
    }
    saved["h"] = VariantList();
}

class SceneFixture : public ::testing::Test, protected testsupport::NodeQueries {
protected:
    void SetUp() override {
        felt::Director::destroyInstance();
        director = felt::Director::getInstance();
        director->setView(std::make_unique<felt::HeadlessView>());
        director->setDesignResolution(640, 960);
        // The falling cards of a won game get the same kicks in every run.
        felt::random::seedSharedEngine(20261223);
    }
    void TearDown() override {
        game = nullptr;
        felt::Director::destroyInstance();
    }

    // Runs a new scene (a retry scene of `deal` when given) and waits for the deal to end.
    MainScene* start(const std::optional<std::vector<Card>>& deal = std::nullopt, bool waitForDeal = true) {
        felt::Scene* scene = deal ? MainScene::createRetryGame(*deal) : MainScene::createScene();
        EXPECT_NE(scene, nullptr);
        director->runScene(scene);
        game = static_cast<MainScene*>(scene->getChildByTag(MainScene::LAYER_TAG));
        if (waitForDeal) idle();
        return game;
    }
    // The game layer of the running scene (a new game or a retry replaces it).
    MainScene* running() {
        game = MainScene::running();
        return game;
    }

    void frames(int n, float seconds = felt::HeadlessView::kFrameSeconds) {
        for (int i = 0; i < n; ++i) director->drawFrame(seconds);
    }
    // Something still moves or is awaited. A selected card (TINT) is held on purpose, not awaited;
    // after a win nothing is awaited (the clear display runs on by itself).
    bool busy() const {
        if (game->getMoveStatus() == MOVE_STATUS::CLEAR) return false;
        const bool held = game->getTouchedCard() && game->getMoveStatus() != MOVE_STATUS::TINT &&
                          game->getMoveStatus() != MOVE_STATUS::HINT;
        return game->getMoveStatus() == MOVE_STATUS::NONE || game->getAnimationCard() || held ||
               game->isMoveAnimating() || director->getActionManager()->getNumberOfActiveActions() > 0;
    }
    // Frames (of `seconds` each) until nothing moves any more.
    void idle(int maxFrames = 900, float seconds = felt::HeadlessView::kFrameSeconds) {
        for (int i = 0; i < maxFrames; ++i) {
            if (!busy()) return;
            frames(1, seconds);
        }
        ADD_FAILURE() << "the table did not come to rest";
    }

    felt::View* view() const { return director->getView(); }
    void tap(felt::Vec2 point) {
        view()->touchBegan(1, point);
        frames(1);
        view()->touchEnded(1, point);
        frames(1);
    }
    void drag(felt::Vec2 from, felt::Vec2 to, int steps = 6) {
        view()->touchBegan(1, from);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            view()->touchMoved(1, from + (to - from) * (static_cast<float>(i) / steps));
            frames(1);
        }
        view()->touchEnded(1, to);
        frames(1);
    }
    void tapDraw() { tap(centreOf(game->getDrawMenuItem())); }
    void tapUndo() { tap(centreOf(game->getUndoMenu())); }
    void tapHint() { tap(centreOf(game->getHintMenu())); }
    void tapPause() { tap(centreOf(game->getPauseBtn())); }

    // A picture of the table for a look, in $TMPDIR/tavolin8-screens/.
    void shoot(const std::string& name) {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavolin8-screens";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(static_cast<felt::HeadlessView*>(view())->saveScreenshot((dir / name).string()));
    }

    static VariantMap savedGame() {
        return felt::FileService::shared().readVariantMap(MainScene::savedGamePath());
    }
    static bool hasSavedGame() { return felt::FileService::shared().isFileExist(MainScene::savedGamePath()); }
    static void writeSavedGame(const VariantMap& map) {
        ASSERT_TRUE(felt::FileService::shared().writeVariantMap(map, MainScene::savedGamePath()));
    }

    // The buttons of the bottom menu bar in the order of their places from left to right.
    std::vector<MenuIconText*> menuButtons() const {
        std::vector<MenuIconText*> buttons;
        for (felt::Node* child : game->getChildren())
            if (child->getLocalZOrder() == MainScene::MENU_BAR_Z)
                for (felt::Node* item : child->getChildren())
                    if (auto* button = dynamic_cast<MenuIconText*>(item)) buttons.push_back(button);
        std::sort(buttons.begin(), buttons.end(),
                  [](auto* a, auto* b) { return a->getPositionX() < b->getPositionX(); });
        return buttons;
    }
    // The button of the bottom menu bar captioned `caption` ("Undo", "Hint", "New", ...).
    MenuIconText* menuButton(const std::string& caption) const {
        for (MenuIconText* button : menuButtons())
            if (button->getTitle() && button->getTitle()->getString() == caption) return button;
        ADD_FAILURE() << "no menu button " << caption;
        return nullptr;
    }
    void tapNew() { tap(centreOf(menuButton("New"))); }
    // The open message dialog (tag 11), or null.
    MsgDlg* messageDialog() const {
        return dynamic_cast<MsgDlg*>(game->getChildByTag(MainScene::MSG_DLG_TAG));
    }
    // Taps the button `tag` of the open message dialog.
    void tapDialogButton(int tag) {
        MsgDlg* dialog = messageDialog();
        ASSERT_NE(dialog, nullptr);
        felt::Node* button = dialog->getPanel()->getChildByTag(tag);
        ASSERT_NE(button, nullptr) << "no button " << tag;
        tap(centreOf(button));
    }
    // Every text of a node's subtree, in visit order.
    static std::vector<std::string> textsOf(const felt::Node* node) {
        std::vector<std::string> texts;
        if (auto* label = dynamic_cast<const felt::Label*>(node)) texts.push_back(label->getString());
        for (felt::Node* child : node->getChildren())
            for (auto& text : textsOf(child)) texts.push_back(std::move(text));
        return texts;
    }

    CardSprite* at(int x, int y) const { return game->getPyramid()->getRows()[y].getSprite(x); }
    felt::Vec2 centre(int x, int y) const { return at(x, y)->getPosition(); }
    // The sprite on the table (pyramid or shown waste card) that shows `name`, or null.
    CardSprite* find(const std::string& name) const {
        for (const auto& row : game->getPyramid()->getRows())
            for (int x = 0; x < row.size(); ++x)
                if (CardSprite* sprite = row.getSprite(x); sprite && faceName(*sprite->getCard()) == name)
                    return sprite;
        for (CardSprite* sprite : {game->getDeck()->getCard1(), game->getDeck()->getCard2()})
            if (sprite && faceName(*sprite->getCard()) == name) return sprite;
        return nullptr;
    }
    // Card sprites lying on the table layer.
    int cardSprites() const {
        int count = 0;
        for (felt::Node* child : game->getChildren()) count += dynamic_cast<CardSprite*>(child) ? 1 : 0;
        return count;
    }
    int pyramidCards() const {
        int count = 0;
        for (const auto& row : game->getPyramid()->getRows())
            for (int x = 0; x < row.size(); ++x) count += row.getSprite(x) ? 1 : 0;
        return count;
    }
    int shownWasteCards() const {
        return (game->getDeck()->getCard1() ? 1 : 0) + (game->getDeck()->getCard2() ? 1 : 0);
    }

    // The whole table as text: places (with a '!' on a card that is not exactly at its place), the
    // uncovered cards, the stock entries, cursor and counters, the shown waste cards (with
    // a '!' when not at their position) and every recorded command.
    std::string dump() const {
        std::ostringstream out;
        const Pyramid& pyramid = *game->getPyramid();
        for (int y = 0; y < pyramid.getRowCount(); ++y) {
            out << "row " << y << ":";
            const ClomunCards& row = pyramid.getRows()[y];
            for (int x = 0; x < row.size(); ++x) {
                CardSprite* sprite = row.getSprite(x);
                out << ' ' << (sprite ? faceName(*sprite->getCard()) : std::string("---"));
                if (sprite && sprite->getPosition().distance(
                                  Pyramid::positionOf(x, y, sprite->getContentSize().width)) > 0.01f)
                    out << '!';
                if (row.isValid(x) != (sprite != nullptr)) out << '?';
            }
            out << '\n';
        }
        // The uncovered list in row order: an undo appends the card it puts back to the end of the
        // list (the list keeps the order in which cards became uncovered), so its order is not the
        // order before the move. Its content is exact.
        std::vector<std::string> active;
        for (const auto& entry : pyramid.getActiveCards()) {
            char position[16];
            std::snprintf(position, sizeof position, "%d,%d=", entry->y, entry->x);
            active.push_back(position +
                             (entry->sprite ? faceName(*entry->sprite->getCard()) : std::string("-")));
        }
        std::sort(active.begin(), active.end());
        out << "active:";
        for (const auto& entry : active) out << ' ' << entry;
        out << '\n';
        const Deck& deck = *game->getDeck();
        out << "stock:";
        for (const auto& entry : deck.getStack())
            out << ' ' << faceName(entry.card) << '/' << entry.card.status << (entry.valid ? "" : "x");
        // The cursor as the next entry a draw would give: a cursor in front of played entries draws
        // the same card (an undone draw puts it on the drawn card, the draw had skipped the played).
        std::size_t cursor = static_cast<std::size_t>(std::max(deck.getStackIndex(), 0));
        while (cursor < deck.getStack().size() && !deck.getStack()[cursor].valid) ++cursor;
        out << "\ncursor " << cursor << " remain " << deck.getRemain() << " count " << deck.getCardCount()
            << '\n';
        auto shown = [](const CardSprite* sprite, felt::Vec2 where) {
            if (!sprite) return std::string("---");
            std::string text = faceName(*sprite->getCard());
            if (sprite->getPosition().distance(where) > 0.01f) text += '!';
            return text;
        };
        out << "waste: " << shown(deck.getCard1(), deck.getPos1()) << ' '
            << shown(deck.getCard2(), deck.getPos2()) << '\n';
        out << "history:";
        for (const Variant& entry : game->historyRef().getCommands()) {
            const Command command(entry.asValueMap());
            out << "\n  " << command.getType() << ' ' << command.getFromX() << ',' << command.getFromY()
                << ' ' << faceName(command.getFromCard()) << '/' << command.getFromCard().status << ' '
                << command.getToX() << ',' << command.getToY() << ' ' << faceName(command.getToCard()) << '/'
                << command.getToCard().status;
        }
        out << '\n';
        return out.str();
    }

    // What must hold whenever the table is at rest during play; `where` names the step in failures.
    void checkRest(const std::string& where) const {
        SCOPED_TRACE(where);
        const Pyramid& pyramid = *game->getPyramid();
        const Deck& deck = *game->getDeck();
        const MOVE_STATUS status = game->getMoveStatus();

        // Nothing awaited, nothing left held or running.
        EXPECT_FALSE(game->isMoveAnimating());
        EXPECT_EQ(game->getAnimationCard(), nullptr);
        if (status != MOVE_STATUS::TINT && status != MOVE_STATUS::HINT) {
            EXPECT_EQ(game->getTouchedCard(), nullptr);
        }
        EXPECT_EQ(director->getActionManager()->getNumberOfActiveActions(), 0u);
        // Nor waiting on a node off the scene (it would wait for ever).
        EXPECT_EQ(director->getActionManager()->getNumberOfActions(), 0u);

        // Every card sprite on the layer is a card on the table or a shown waste card.
        EXPECT_EQ(cardSprites(), pyramidCards() + shownWasteCards());
        std::set<const CardSprite*> candidates;
        for (const auto& candidate : pyramid.getCandidates()) candidates.insert(candidate.get());
        // (A single partner found by a tap stays in the list, untinted, until the next operation.)
        const bool highlights = status == MOVE_STATUS::TINT || status == MOVE_STATUS::HINT;
        auto restingCard = [&](const CardSprite* sprite, const std::string& what) {
            EXPECT_EQ(sprite->getParent(), game) << what;
            EXPECT_EQ(sprite->getOpacity(), 255) << what;
            EXPECT_EQ(sprite->getLocalZOrder(), 0) << what;
            EXPECT_EQ(sprite->getCard()->status, Card::OPENED) << what;
            const felt::Color3B colour = sprite->getColor();
            const bool white = colour.r == 255 && colour.g == 255 && colour.b == 255;
            if (!highlights || !candidates.count(sprite)) {
                EXPECT_TRUE(white) << what << " is tinted";
            }
        };

        // Places, and the uncovered list: exactly the uncovered cards, each once.
        std::set<std::pair<int, int>> uncovered;
        for (int y = 0; y < pyramid.getRowCount(); ++y)
            for (int x = 0; x <= y; ++x) {
                const CardSprite* sprite = at(x, y);
                if (!sprite) continue;
                restingCard(sprite, faceName(*sprite->getCard()));
                const bool covered = y < 6 && (at(x, y + 1) || at(x + 1, y + 1));
                if (!covered) uncovered.insert({x, y});
            }
        std::set<std::pair<int, int>> listed;
        for (const auto& entry : pyramid.getActiveCards()) {
            EXPECT_TRUE(listed.insert({entry->x, entry->y}).second)
                << "listed twice: " << entry->x << "," << entry->y;
            EXPECT_EQ(entry->sprite, at(entry->x, entry->y)) << entry->x << "," << entry->y;
        }
        EXPECT_EQ(listed, uncovered);

        // The shown waste cards are the newest waste cards still in play.
        std::vector<int> waste;  // valid entries below the cursor, newest first
        for (int i = deck.getStackIndex() - 1; i >= 0; --i)
            if (deck.getStack()[i].valid) waste.push_back(i);
        auto shows = [&](const CardSprite* sprite, int index) {
            return sprite && index >= 0 && sprite->getCard()->isSame(deck.getStack()[index].card);
        };
        std::size_t next = 0;
        if (deck.getCard1()) {
            EXPECT_TRUE(!waste.empty() && shows(deck.getCard1(), waste[0])) << "the top waste card";
            next = 1;
        }
        if (next < waste.size()) {
            EXPECT_TRUE(shows(deck.getCard2(), waste[next])) << "the second waste card";
        } else {
            EXPECT_EQ(deck.getCard2(), nullptr);
        }
        for (const CardSprite* sprite : {deck.getCard1(), deck.getCard2()})
            if (sprite) restingCard(sprite, "waste " + faceName(*sprite->getCard()));
        if (deck.getCard1()) {
            EXPECT_EQ(deck.getCard1()->getPosition(), deck.getPos1());
        }
        if (deck.getCard2()) {
            EXPECT_EQ(deck.getCard2()->getPosition(), deck.getPos2());
        }

        // Counters: every card is on the table, in the stock or waste, or recorded as taken.
        int valid = 0, stock = 0;
        for (std::size_t i = 0; i < deck.getStack().size(); ++i) {
            valid += deck.getStack()[i].valid ? 1 : 0;
            stock += deck.getStack()[i].valid && static_cast<int>(i) >= deck.getStackIndex() ? 1 : 0;
        }
        EXPECT_EQ(deck.getCardCount(), valid);
        EXPECT_EQ(deck.getRemain(), stock);
        int taken = 0;
        for (const Variant& entry : game->historyRef().getCommands()) {
            const Command command(entry.asValueMap());
            if (command.getType() == Command::REMOVE_CARDS)
                taken += command.getToX() == Command::NO_CARD_POS ? 1 : 2;
        }
        if (game->historyRef().size() < History::LIMIT) {
            EXPECT_EQ(pyramidCards() + valid + taken, 52);
        }

        // The buttons and the stock counter follow the state.
        if (status != MOVE_STATUS::CLEAR) {
            EXPECT_EQ(game->getUndoMenu()->isEnabled(), game->historyRef().canUndo());
            EXPECT_EQ(game->getDrawMenuItem()->isEnabled(), deck.getCardCount() > 0);
            EXPECT_EQ(game->getStackNumLabel()->getString(), std::to_string(deck.getRemain()));
            EXPECT_EQ(game->getStackCards()->getOpacity(), deck.getRemain() > 0 ? 255 : 0);
        }
    }

    // Plays a script of the automation driver through the scene's touch handlers and buttons: the
    // moves of tests/data (`tap-card`, `drag-card`, `tap-node draw|undo|hint`, `idle`, `frames`) and
    // the inputs of a recording (`deal`, `down`, `move`, `up`, `cancel`, `key-down`, `key-up`, `key`;
    // only the back key is known). `#` starts a comment.
    void playScript(const std::filesystem::path& path) {
        std::ifstream in(path);
        ASSERT_TRUE(in) << "cannot read " << path;
        std::string line;
        felt::Vec2 last;
        for (int number = 1; std::getline(in, line); ++number) {
            std::istringstream words(line.substr(0, line.find('#')));
            std::vector<std::string> w;
            for (std::string word; words >> word;) w.push_back(word);
            if (w.empty()) continue;
            SCOPED_TRACE(path.filename().string() + ":" + std::to_string(number) + ": " + line.substr(0, 60));
            auto point = [&w] { return felt::Vec2(std::stof(w.at(1)), std::stof(w.at(2))); };
            auto id = [&w] { return w.size() > 3 ? std::stoi(w[3]) : 0; };
            if (w[0] == "idle") {
                idle();
            } else if (w[0] == "frames" && w.size() == 2) {
                frames(std::stoi(w[1]));
            } else if (w[0] == "tap-card" && w.size() == 2) {
                CardSprite* card = find(w[1]);
                ASSERT_NE(card, nullptr) << w[1] << " is not on the table";
                tap(card->getPosition());
            } else if (w[0] == "drag-card" && w.size() == 3) {
                CardSprite* card = find(w[1]);
                CardSprite* onto = find(w[2]);
                ASSERT_TRUE(card && onto) << "not on the table";
                drag(card->getPosition(), onto->getPosition());
            } else if (w[0] == "tap-node" && w.size() == 2 && w[1] == "draw") {
                tapDraw();
            } else if (w[0] == "tap-node" && w.size() == 2 && w[1] == "undo") {
                tapUndo();
            } else if (w[0] == "tap-node" && w.size() == 2 && w[1] == "hint") {
                tapHint();
            } else if (w[0] == "deal" && w.size() == 53) {
                std::vector<Card> deal;
                for (std::size_t i = 1; i < w.size(); ++i) {
                    std::optional<Card> card = parseFace(w[i]);
                    ASSERT_TRUE(card) << w[i];
                    card->status = i <= 28 ? Card::OPENED : Card::NOT_OPENED;
                    deal.push_back(*card);
                }
                start(deal, false);
            } else if (w[0] == "down" && w.size() >= 3) {
                view()->touchBegan(id(), last = point());
            } else if (w[0] == "move" && w.size() >= 3) {
                view()->touchMoved(id(), last = point());
            } else if (w[0] == "up" && w.size() >= 3) {
                view()->touchEnded(id(), last = point());
            } else if (w[0] == "cancel") {
                view()->touchCancelled(w.size() > 3 ? id() : 0, w.size() >= 3 ? point() : last);
            } else if ((w[0] == "key-down" || w[0] == "key-up" || w[0] == "key") && w.size() == 2 &&
                       w[1] == "back") {
                if (w[0] != "key-down") view()->keyReleased(felt::KeyCode::BACK);
            } else {
                FAIL() << "unknown command";
            }
        }
    }

    WritableDir dir;
    felt::Director* director = nullptr;
    MainScene* game = nullptr;
};

}  // namespace scenetest
