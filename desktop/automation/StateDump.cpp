#include "desktop/automation/StateDump.h"

#include <charconv>
#include <cstdlib>
#include <map>
#include <string>

#include "app/NativeController.h"
#include "cards/CardSprite.h"
#include "desktop/automation/DealFile.h"
#include "desktop/automation/TableTargets.h"
#include "felt/core/Director.h"
#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "felt/render/Texture.h"
#include "felt/scene/Label.h"
#include "felt/scene/Scene.h"
#include "felt/scene/Sprite.h"
#include "felt/ui/Button.h"
#include "felt/ui/CheckBox.h"
#include "felt/ui/Slider.h"
#include "history/History.h"
#include "scene/MainScene.h"
#include "scene/KeyboardPlay.h"
#include "solver/WinningHint.h"
#include "stock/Deck.h"
#include "store/CalendarDay.h"
#include "store/DailyResults.h"
#include "store/DealCode.h"
#include "store/ExtraSettings.h"
#include "store/RankingUtil.h"
#include "store/RecentGames.h"
#include "store/WinStatistics.h"
#include "tableau/Pyramid.h"
#include "ui/MenuIconText.h"
#include "ui/ThemeLayer.h"

using automation::DealFile;
using automation::TableTargets;
using nlohmann::json;

namespace {

const char* const kMonoFont = "fonts/NotoSansMonoCJKjp-Regular.otf";

const char* moveStatusName(MOVE_STATUS status) {
    switch (status) {
        case MOVE_STATUS::NONE:
            return "NONE";
        case MOVE_STATUS::MOVE:
            return "MOVE";
        case MOVE_STATUS::TINT:
            return "TINT";
        case MOVE_STATUS::HINT:
            return "HINT";
        case MOVE_STATUS::CLEAR:
            return "CLEAR";
    }
    return "?";
}

const char* statusName(int status) {
    switch (status) {
        case Card::CLOSING:
            return "CLOSING";
        case Card::NOT_OPENED:
            return "NOT_OPENED";
        case Card::OPENING:
            return "OPENING";
        case Card::OPENED:
            return "OPENED";
        default:
            return "?";
    }
}

json cardOrNull(const CardSprite* sprite) {
    return sprite ? json(DealFile::cardName(*sprite->getCard())) : json(nullptr);
}

// enabled, visible, opacity and centre of a control; null when the scene has none.
json controlState(const felt::Node* node) {
    if (!node) return nullptr;
    json out;
    if (auto* widget = dynamic_cast<const felt::ui::Widget*>(node)) out["enabled"] = widget->isEnabled();
    out["visible"] = TableTargets::isShown(node);
    out["opacity"] = node->getOpacity();
    const felt::Vec2 c = TableTargets::centre(node);
    out["x"] = StateDump::number(c.x);
    out["y"] = StateDump::number(c.y);
    return out;
}

void collectLabels(const felt::Node* node, json& texts) {
    for (const felt::Node* child : node->getChildren()) {
        if (!TableTargets::dialogKind(child).empty()) continue;
        if (auto* label = dynamic_cast<const felt::Label*>(child))
            if (!label->getString().empty()) texts.push_back(label->getString());
        // A button's title is reported with the button.
        if (!dynamic_cast<const felt::ui::Button*>(child)) collectLabels(child, texts);
    }
}

json dialogControl(felt::Node* node) {
    json out = controlState(node);
    out["tag"] = node->getTag();
    out["type"] = TableTargets::controlType(node);
    if (auto* button = dynamic_cast<felt::ui::Button*>(node)) {
        out["title"] = button->getTitleText();
    } else if (auto* box = dynamic_cast<felt::ui::CheckBox*>(node)) {
        out["selected"] = box->isSelected();
    } else if (auto* slider = dynamic_cast<felt::ui::Slider*>(node)) {
        out["value"] = StateDump::number(slider->getValue());
        out["minimum"] = StateDump::number(slider->getMinimum());
        out["maximum"] = StateDump::number(slider->getMaximum());
    } else if (auto* item = dynamic_cast<ThemeLayer::ItemSprite*>(node)) {
        out["selectable"] = item->selectable;
    } else {
        json texts = json::array();
        collectLabels(node, texts);
        out["texts"] = std::move(texts);
    }
    // A control that a touch at its centre reaches (not scrolled out of its list).
    if (auto* widget = dynamic_cast<felt::ui::Widget*>(node))
        out["touchable"] = widget->hitTest(TableTargets::centre(node)) && TableTargets::isShown(node);
    return out;
}

json dialogsOf(MainScene* game) {
    json list = json::array();
    for (felt::Node* dialog : TableTargets::dialogs(game)) {
        json entry;
        entry["kind"] = TableTargets::dialogKind(dialog);
        entry["tag"] = dialog->getTag();
        entry["z"] = dialog->getLocalZOrder();
        const std::string parent = TableTargets::dialogKind(dialog->getParent());
        entry["in"] = parent.empty() ? json(nullptr) : json(parent);
        json texts = json::array();
        collectLabels(dialog, texts);
        entry["texts"] = std::move(texts);
        json controls = json::array();
        for (felt::Node* control : TableTargets::dialogControls(dialog))
            controls.push_back(dialogControl(control));
        entry["controls"] = std::move(controls);
        list.push_back(std::move(entry));
    }
    return list;
}

// The clear display's texts: the time line and the five best-time lines, in the mono font.
void collectClearLines(const felt::Node* node, json& lines) {
    for (const felt::Node* child : node->getChildren()) {
        if (!TableTargets::dialogKind(child).empty()) continue;
        if (auto* label = dynamic_cast<const felt::Label*>(child);
            label && label->getFontFile() == kMonoFont) {
            const felt::Color4B c = label->getTextColor();
            lines.push_back({{"text", label->getString()}, {"red", c.r == 255 && c.g == 0 && c.b == 0}});
        }
        collectClearLines(child, lines);
    }
}

json settingsOf(felt::KeyValueStore& store) {
    // Every key as the game reads it: the stored value, or the default a reader gets when the key
    // was never written.
    json out;
    for (const char* key : {"cardFaceTypeKey", "cardBgTypeKey", "bgTypeKey", "c_c_r_key", "c_c_g_key",
                            "c_c_b_key", "c_r_key", "c_g_key", "c_b_key"})
        out[key] = store.getInt(key, 0);
    out["particle_key"] = store.getInt("particle_key", 4);
    out["timeKey"] = store.getBool("timeKey", true);
    out["soundKey"] = store.getBool("soundKey", false);
    out["flipKey"] = store.getBool("flipKey", true);
    out["volumeKey"] = StateDump::number(store.getFloat("volumeKey", -1.0f));
    out["speedKey"] = StateDump::number(store.getFloat("speedKey", 0.07f));
    out["card_s_x_Key"] = StateDump::number(store.getFloat("card_s_x_Key", 0.97f));
    out["card_s_y_Key"] = StateDump::number(store.getFloat("card_s_y_Key", 0.97f));
    for (const char* key : {"c_c_p_key", "p_card_img_key", "card_img_key", "back_img_key", "back_s_img_key",
                            "p_back_s_img_key"})
        out[key] = store.getString(key, "");
    for (const char* key : {ExtraSettings::WINNABLE_ONLY_KEY, ExtraSettings::WARN_UNWINNABLE_KEY,
                            ExtraSettings::WINNING_HINTS_KEY, ExtraSettings::DAILY_DEAL_KEY})
        out[key] = store.getBool(key, false);
    return out;
}

// The deal of the day's results as the statistics read them.
json dailyOf() {
    const DailyResults& daily = *DailyResults::getInstance();
    const CalendarDay today = CalendarDay::today();
    json days = json::object();
    for (const auto& [number, day] : daily.days()) {
        json entry{{"won", day.won}};
        entry["time"] = day.won ? StateDump::number(day.seconds) : json(nullptr);
        days[CalendarDay::fromDayNumber(number).text()] = std::move(entry);
    }
    return {{"today", today.text()},
            {"streak", daily.streak(today)},
            {"bestStreak", daily.bestStreak()},
            {"days", std::move(days)}};
}

json recentGamesOf() {
    json list = json::array();
    for (const RecentGames::Game& game : RecentGames::getInstance()->games())
        list.push_back({{"won", game.won}, {"time", StateDump::number(game.seconds)}});
    return list;
}

json countersOf(felt::KeyValueStore& store) {
    json out;
    for (const char* key : {"playCntKey", "clearCntKey", "newGamesKey", WinStatistics::STREAK_KEY,
                            WinStatistics::BEST_STREAK_KEY, WinStatistics::WIN_TIME_COUNT_KEY})
        out[key] = store.getInt(key, 0);
    out[WinStatistics::WIN_TIME_SUM_KEY] = StateDump::number(store.getFloat(WinStatistics::WIN_TIME_SUM_KEY, 0));
    return out;
}

// The focus ring: whether it shows, and what it lies on (a card, the draw button or a dialog's control).
json keyboardOf(MainScene* game) {
    auto* keyboard = dynamic_cast<KeyboardPlay*>(game->getChildByTag(KeyboardPlay::TAG));
    json focus = nullptr;
    if (const auto target = keyboard ? keyboard->focused() : std::nullopt) {
        focus = {{"x", StateDump::number(target->point.x)}, {"y", StateDump::number(target->point.y)}};
        if (target->kind == KeyboardPlay::Target::Kind::CONTROL) {
            focus["kind"] = "control";
            focus["type"] = TableTargets::controlType(target->node);
            focus["tag"] = target->node->getTag();
        } else if (auto* card = dynamic_cast<CardSprite*>(target->node)) {
            focus["kind"] = "card";
            focus["card"] = DealFile::cardName(*card->getCard());
        } else {
            focus["kind"] = "draw";
        }
    }
    return {{"active", KeyboardPlay::isActive()}, {"focus", std::move(focus)}};
}

json hostLog() {
    json list = json::array();
    for (const platform::HostCall& call : platform::NativeController::getCallLog())
        list.push_back({{"name", call.name}, {"args", call.args}, {"delivered", call.delivered}});
    return list;
}

json bestTimes(felt::Language language) {
    RankingUtil* ranking = RankingUtil::getInstance();
    json times = json::array();
    for (const felt::Variant& time : ranking->getRanking())
        times.push_back(StateDump::number(time.asFloat()));
    json lines = json::array();
    for (int i = 0; i < RankingUtil::MAX_RANKS; ++i) lines.push_back(ranking->getDataStr(language, i, true));
    return {{"times", std::move(times)}, {"lines", std::move(lines)}};
}

// Where a sprite lies in the game's bookkeeping.
struct Place {
    std::string where = "other";
    int row = -1;
    int x = -1;
};

// Card sprites in drawing order: children below z-order 0, then the node, then the others.
void collectCards(felt::Node* node, const std::map<const CardSprite*, Place>& places, json& out) {
    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collectCards(children[i], places, out);
    if (auto* sprite = dynamic_cast<CardSprite*>(node)) {
        json card;
        card["card"] = DealFile::cardName(*sprite->getCard());
        card["status"] = statusName(sprite->getCard()->status);
        const felt::Vec2 c = TableTargets::centre(sprite);
        card["x"] = StateDump::number(c.x);
        card["y"] = StateDump::number(c.y);
        card["z"] = sprite->getLocalZOrder();
        card["drawOrder"] = out.size();
        const auto place = places.find(sprite);
        const Place where = place == places.end() ? Place{} : place->second;
        card["where"] = where.where;
        if (where.row >= 0) {
            card["row"] = where.row;
            card["place"] = where.x;
        }
        card["visible"] = TableTargets::isShown(sprite);
        card["opacity"] = sprite->getOpacity();
        card["scaleX"] = StateDump::number(sprite->getScaleX());
        card["scaleY"] = StateDump::number(sprite->getScaleY());
        card["rotation"] = StateDump::number(sprite->getRotation());
        card["moving"] = sprite->getNumberOfRunningActions() > 0;
        out.push_back(std::move(card));
    }
    for (; i < children.size(); ++i) collectCards(children[i], places, out);
}

json pyramidOf(const Pyramid* pyramid, std::map<const CardSprite*, Place>& places) {
    json out;
    json rows = json::array();
    if (pyramid) {
        int y = 0;
        for (const ClomunCards& row : pyramid->getRows()) {
            json places_ = json::array();
            for (int x = 0; x < row.size(); ++x) {
                const CardSprite* sprite = row.getSprite(x);
                places_.push_back(
                    {{"row", y},
                     {"x", x},
                     {"card", cardOrNull(sprite)},
                     {"status", sprite ? json(statusName(sprite->getCard()->status)) : json(nullptr)},
                     {"valid", row.isValid(x)}});
                if (sprite) places[sprite] = Place{"pyramid", y, x};
            }
            rows.push_back(std::move(places_));
            ++y;
        }
    }
    out["rows"] = std::move(rows);
    json uncovered = json::array();
    json highlighted = json::array();
    if (pyramid) {
        for (const auto& active : pyramid->getActiveCards())
            uncovered.push_back({{"card", cardOrNull(active->sprite)}, {"x", active->x}, {"y", active->y}});
        for (const auto& candidate : pyramid->getCandidates())
            highlighted.push_back(cardOrNull(candidate.get()));
    }
    out["uncovered"] = std::move(uncovered);
    out["highlighted"] = std::move(highlighted);
    return out;
}

json stockOf(const Deck* deck, std::map<const CardSprite*, Place>& places) {
    if (!deck) return nullptr;
    json entries = json::array();
    for (const Deck::_Info& info : deck->getStack())
        entries.push_back({{"card", DealFile::cardName(info.card)}, {"valid", info.valid}});
    if (deck->getCard1()) places[deck->getCard1()] = Place{"wasteTop"};
    if (deck->getCard2()) places[deck->getCard2()] = Place{"wasteSecond"};
    return {{"entries", std::move(entries)},
            {"stackIndex", deck->getStackIndex()},
            {"remain", deck->getRemain()},
            {"cardCount", deck->getCardCount()},
            {"waste", {{"top", cardOrNull(deck->getCard1())}, {"second", cardOrNull(deck->getCard2())}}},
            {"cardFlip", deck->isCardFlip()}};
}

json historyOf(const History& history) {
    json commands = json::array();
    for (const felt::Variant& entry : history.getCommands()) {
        json command = json::object();
        if (entry.getType() == felt::Variant::Type::MAP)
            for (const auto& [key, value] : entry.asValueMap())
                command[key] =
                    value.getType() == felt::Variant::Type::INTEGER ? json(value.asInt()) : json(nullptr);
        commands.push_back(std::move(command));
    }
    return {{"count", history.size()}, {"canUndo", history.canUndo()}, {"commands", std::move(commands)}};
}

}  // namespace

json StateDump::number(float value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text - 1, value);
    if (ec != std::errc()) return static_cast<double>(value);
    *end = '\0';
    return std::strtod(text, nullptr);
}

json StateDump::build(const Context& context) {
    return ofGame(TableTargets::runningGame(), context);
}

json StateDump::ofGame(MainScene* game, const Context& context) {
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    json out;
    out["frame"] = context.frame;
    out["launch"] = context.launch;
    out["settings"] = settingsOf(store);
    out["counters"] = countersOf(store);
    out["savedGame"] = felt::FileService::shared().isFileExist(MainScene::savedGamePath());
    out["host-log"] = hostLog();
    out["bestTimes"] = bestTimes(game ? game->getLanguage() : felt::Application::getCurrentLanguage());
    out["daily"] = dailyOf();
    out["recentGames"] = recentGamesOf();
    if (!game) {
        out["game"] = nullptr;
        return out;
    }

    json& g = out["game"];
    g["moveStatus"] = moveStatusName(game->getMoveStatus());
    g["time"] = number(game->getTime());
    g["isRetry"] = game->isRetryGame();
    g["dailyDay"] = game->getDailyDay() ? json(game->getDailyDay()->text()) : json(nullptr);
    g["timerRunning"] = game->isTimerRunning();
    g["moveAnimating"] = game->isMoveAnimating();
    g["tapCandidate"] = game->isTapCandidate();
    g["touchedCard"] = cardOrNull(game->getTouchedCard());
    g["touchedFromDeck"] = game->isTouchedFromDeck();
    g["animationCard"] = cardOrNull(game->getAnimationCard());
    g["stockShown"] = game->isStockShown();
    g["rankIndex"] = game->getRankIndex();
    g["language"] = game->getLanguage() == felt::Language::JAPANESE ? "ja" : "en";
    g["table"] = {{"dispTime", game->isDispTime()},
                  {"cardFlip", game->isCardFlip()},
                  {"moveSpeed", number(game->getMoveSpeed())},
                  {"faceType", static_cast<int>(game->getFaceType())},
                  {"cardBgType", static_cast<int>(game->getCardBgType())},
                  {"bgType", static_cast<int>(game->getBgType())},
                  {"scaleX", number(game->getCardScaleX())},
                  {"scaleY", number(game->getCardScaleY())},
                  {"cardBack", CardSprite::sBgPath},
                  {"background", [&]() -> json {
                       auto* background =
                           dynamic_cast<felt::Sprite*>(game->getChildByTag(MainScene::BACKGROUND_TAG));
                       if (!background) return nullptr;
                       return background->getTexture() ? json(background->getTexture()->getPath()) : json("");
                   }()}};

    std::map<const CardSprite*, Place> places;
    g["pyramid"] = pyramidOf(game->getPyramid(), places);
    g["stock"] = stockOf(game->getDeck(), places);
    g["history"] = historyOf(game->historyRef());
    json deal = json::array();
    for (const Card& card : game->getDealOrder()) deal.push_back(DealFile::cardName(card));
    g["dealOrder"] = std::move(deal);

    json buttons;
    for (const char* name : {"undo", "hint", "new", "settings", "themes", "draw", "pause"})
        buttons[name] = controlState(TableTargets::control(game, name));
    g["buttons"] = std::move(buttons);

    const felt::Node* topBar = game->getChildByTag(MainScene::TOP_BAR_TAG);
    g["clock"] = {{"text", game->getTimeLabel() ? json(game->getTimeLabel()->getString()) : json(nullptr)},
                  {"running", game->isTimerRunning()},
                  {"shown", topBar != nullptr && TableTargets::isShown(topBar)}};
    const felt::Node* badge = game->getChildByTag(MainScene::STACK_NUM_TAG);
    g["stockCounter"] = {
        {"text", game->getStackNumLabel() ? json(game->getStackNumLabel()->getString()) : json(nullptr)},
        {"shown", badge != nullptr && TableTargets::isShown(badge)}};
    g["stockPile"] = game->getStackCards() ? json{{"opacity", game->getStackCards()->getOpacity()}} : json(nullptr);

    g["dialogs"] = dialogsOf(game);
    g["dealCode"] = DealCode::encode(game->getDealOrder());
    g["keyboard"] = keyboardOf(game);
    const char* shownHint = "none";
    switch (game->getShownHint()) {
        case MainScene::ShownHint::NONE:
            break;
        case MainScene::ShownHint::CARDS:
            shownHint = "cards";
            break;
        case MainScene::ShownHint::DRAW:
            shownHint = "draw";
            break;
    }
    const solver::WinningHint* winning = game->getWinningHint();
    g["hint"] = {{"shown", shownHint},
                 {"winning", game->isWinningHintShown()},
                 {"waiting", winning != nullptr && winning->isWaiting()},
                 {"takingBack", game->isTakingBack()}};

    json lines = json::array();
    if (game->getMoveStatus() == MOVE_STATUS::CLEAR) collectClearLines(game, lines);
    g["clear"] = {{"shown", game->getMoveStatus() == MOVE_STATUS::CLEAR},
                  {"rankIndex", game->getRankIndex()},
                  {"lines", std::move(lines)}};

    json cards = json::array();
    if (felt::Scene* scene = game->getScene()) collectCards(scene, places, cards);
    g["cards"] = std::move(cards);
    return out;
}
