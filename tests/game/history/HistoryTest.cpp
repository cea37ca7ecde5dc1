/*
 * Exercises the undo list of a card game through its round trips. Moves go in through the add
 * overloads, are kept as variant maps, and come back from undo as Command objects, newest first.
 * Save, restore and Lent carry the same list into and out of a larger map under a caller's key.
 * The last tests hand damaged maps to the getters, which answer with fixed fallbacks, and to
 * isWellFormed, which must refuse them.
 */
#include "history/History.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// The constructor starts a card as NOT_OPENED, so the status has to be set afterwards.
Card card(int number, Card::Type type, int status = Card::OPENED) {
    Card c(number, type);
    c.status = status;
    return c;
}

void expectCard(const Card& actual, int number, Card::Type type, int status) {
    EXPECT_EQ(actual.number, number);
    EXPECT_EQ(actual.type, type);
    EXPECT_EQ(actual.status, status);
}

}  // namespace

TEST(History, FullHistoryDropsTheOldest) {
    History history;
    // The bound is inclusive: LIMIT + 1 commands are added, one more than the history holds, and
    // the last add pushes out number 0.
    for (int i = 0; i <= static_cast<int>(History::LIMIT); ++i) {
        // fromX numbers the adds (not a real place; the history stores what it is given).
        const Card c = card(1 + i % 13, Card::CLUBS);
        history.add(i, i, Command::NO_CARD_POS, Command::NO_CARD_POS, &c, &c);
    }
    ASSERT_EQ(history.size(), History::LIMIT);
    // Numbers 1 to LIMIT remain, so the front is the second add and the back is the last.
    EXPECT_EQ(Command(history.getCommands().front().asValueMap()).getFromX(), 1);
    EXPECT_EQ(Command(history.getCommands().back().asValueMap()).getFromX(),
              static_cast<int>(History::LIMIT));
}

TEST(History, UndoReturnsNewestFirstThenEmpties) {
    History history;
    const Card queen = card(12, Card::HEARTS), ace = card(1, Card::SPADES);
    // Left NOT_OPENED so that the checks after undo can tell a stored status from the helper's
    // default.
    const Card drawn = card(4, Card::DIAMONDS, Card::NOT_OPENED);
    history.add(2, 6, 3, 6, &queen, &ace);
    // A pointer would also convert to bool, but the overload taking a card pointer matches better,
    // so this records a draw and not a recycle.
    history.add(&drawn);
    history.add(true);

    ASSERT_TRUE(history.canUndo());
    EXPECT_EQ(history.undo().getType(), Command::BACK_ALL_CARDS);

    Command draw = history.undo();
    EXPECT_EQ(draw.getType(), Command::DRAW_CARD);
    // A draw has no tableau place: all four positions hold -1, the top waste code, and both card
    // slots hold the drawn card.
    for (int pos : {draw.getFromX(), draw.getFromY(), draw.getToX(), draw.getToY()}) EXPECT_EQ(pos, -1);
    expectCard(draw.getFromCard(), 4, Card::DIAMONDS, Card::NOT_OPENED);
    expectCard(draw.getToCard(), 4, Card::DIAMONDS, Card::NOT_OPENED);

    Command pair = history.undo();
    EXPECT_EQ(pair.getType(), Command::REMOVE_CARDS);
    EXPECT_EQ(pair.getFromX(), 2);
    EXPECT_EQ(pair.getFromY(), 6);
    EXPECT_EQ(pair.getToX(), 3);
    EXPECT_EQ(pair.getToY(), 6);
    expectCard(pair.getFromCard(), 12, Card::HEARTS, Card::OPENED);
    expectCard(pair.getToCard(), 1, Card::SPADES, Card::OPENED);
    // Undo takes off what it returns, so three calls use up the three adds.
    EXPECT_FALSE(history.canUndo());

    // A caller error: a debug build stops at it; a release build answers an empty record with the
    // safe readings instead of crashing.
#ifndef NDEBUG
    EXPECT_DEATH(history.undo(), "undo on an empty history");
#else
    Command none = history.undo();
    EXPECT_EQ(none.getType(), Command::REMOVE_CARDS);
    EXPECT_EQ(none.getFromX(), Command::NO_CARD_POS);
    EXPECT_EQ(none.getToY(), Command::NO_CARD_POS);
    // A number that is absent reads as -1, whereas a recorded recycle stores 0 for it.
    expectCard(none.getFromCard(), -1, Card::NONE, Card::NOT_OPENED);
    EXPECT_FALSE(none.isWellFormed());
#endif
}

TEST(History, RecycleRecordsTheTopWastePlace) {
    for (bool recycled : {true, false}) {
        History history;
        history.add(recycled);
        // The reference reaches into the recorded list, so it is read in full before undo takes
        // the record away.
        const VariantMap& values = history.getCommands().back().asValueMap();
        // The flag picks one code for all four positions: true gives -1, the top waste, and false
        // gives -3, the second waste.
        const int code = recycled ? -1 : -3;
        for (const char* key : {fromXKey, fromYKey, toXKey, toYKey}) EXPECT_EQ(values.at(key), Variant(code));
        // A recycle moves no single card, yet it must still store integers in the card fields,
        // because isWellFormed refuses a record with a missing entry.
        for (const char* key : {typeKey, fromCardTypeKey, fromCardNumKey, fromCardStatusKey, toCardTypeKey,
                                toCardNumKey, toCardStatusKey}) {
            EXPECT_EQ(values.at(key).getType(), Variant::Type::INTEGER) << key;
        }
        Command command = history.undo();
        EXPECT_EQ(command.getType(), Command::BACK_ALL_CARDS);
        expectCard(command.getFromCard(), 0, Card::NONE, Card::NOT_OPENED);
        expectCard(command.getToCard(), 0, Card::NONE, Card::NOT_OPENED);
        EXPECT_TRUE(command.isWellFormed());
    }
}

TEST(History, KingFromTheTopWasteRecordsNoPartner) {
    History history;
    const Card king = card(13, Card::CLUBS);
    // A King makes 13 by itself. The to place is the no-card code, and the King is passed twice so
    // that both card slots are filled.
    history.add(Command::DECK_CARD_POS, Command::DECK_CARD_POS, Command::NO_CARD_POS, Command::NO_CARD_POS,
                &king, &king);
    const VariantMap& v = history.getCommands().back().asValueMap();
    // One type, four positions, and type, number and status for two cards: 1 + 4 + 2 * 3 = 11.
    EXPECT_EQ(v.size(), 11u);
    // Keys and codes are written as literals, so renaming a key or renumbering a code fails here;
    // lists saved under the old ones would no longer read back.
    EXPECT_EQ(v.at("fromX"), Variant(-1));
    EXPECT_EQ(v.at("fromY"), Variant(-1));
    EXPECT_EQ(v.at("toX"), Variant(-2));
    EXPECT_EQ(v.at("toY"), Variant(-2));
    EXPECT_EQ(v.at("fCardNum"), Variant(13));
    EXPECT_EQ(v.at("tCardNum"), Variant(13));
    EXPECT_EQ(v.at("fCardType"), Variant(0));
    EXPECT_EQ(v.at("tCardStatus"), Variant(3));
}

TEST(History, ConvertType) {
    // Integers outside 0 to 2 become BACK_ALL_CARDS, unlike a missing type, which the getter reads
    // as REMOVE_CARDS. Since 7 converts quietly, isWellFormed has to check the stored number
    // itself.
    const std::pair<int, Command::Type> cases[] = {
        {0, Command::REMOVE_CARDS},   {1, Command::DRAW_CARD},       {2, Command::BACK_ALL_CARDS},
        {7, Command::BACK_ALL_CARDS}, {-1, Command::BACK_ALL_CARDS},
    };
    for (auto [value, type] : cases) EXPECT_EQ(Command::convertType(value), type) << value;
}

TEST(History, SaveRestoreKeepsCommandsInOrder) {
    History history;
    const Card five = card(5, Card::HEARTS), eight = card(8, Card::CLUBS), drawn = card(9, Card::SPADES, 1);
    history.add(0, 6, Command::DECK_CARD2_POS, Command::DECK_CARD2_POS, &five, &eight);
    history.add(&drawn);
    history.add(false);

    // Stands for the map owner's own data, which save must leave alone.
    VariantMap saved{{"other", 1}};
    history.save(saved, "h");
    EXPECT_EQ(saved.at("other"), Variant(1));

    History restored;
    restored.add(true);  // replaced by the restore
    restored.restore(saved, "h");
    // Compared before the undos below, which shorten the restored list but not the original.
    EXPECT_EQ(restored.getCommands(), history.getCommands());
    EXPECT_TRUE(History::isWellFormed(restored.getCommands()));
    EXPECT_EQ(restored.undo().getType(), Command::BACK_ALL_CARDS);
    EXPECT_EQ(restored.undo().getType(), Command::DRAW_CARD);
    EXPECT_EQ(restored.undo().getToX(), Command::DECK_CARD2_POS);

    // A missing key or a value of the wrong kind leaves an empty history rather than stale commands.
    for (const VariantMap& bad : {VariantMap{}, VariantMap{{"h", 3}}}) {
        // Starts with one command, so that an empty result proves restore dropped it.
        History h;
        h.add(true);
        h.restore(bad, "h");
        EXPECT_FALSE(h.canUndo());
    }
}

TEST(History, LentCommandsAreWrittenInPlaceAndComeBack) {
    History history;
    const Card five = card(5, Card::HEARTS), eight = card(8, Card::CLUBS);
    history.add(0, 6, 1, 6, &five, &eight);
    history.add(&five);
    // Copied, so that the expected list does not depend on what lending does to the history.
    const VariantList recorded = history.getCommands();

    VariantMap map{{"other", 1}};
    {
        // While this object lives, the map holds the commands under the key. Its destructor gives
        // them back and removes the key, so the inner braces end the loan before the checks below.
        const History::Lent lent(history, map, "h");
        EXPECT_EQ(map.at("h").asValueVector(), recorded);
    }
    EXPECT_EQ(history.getCommands(), recorded);
    EXPECT_EQ(map, (VariantMap{{"other", 1}}));
    try {
        // The throw unwinds this scope, so the destructor runs on the failing path too and the
        // commands are not lost with the write.
        const History::Lent lent(history, map, "h");
        throw std::runtime_error("the write failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(history.getCommands(), recorded);
    history.add(true);  // and the history goes on as before
    EXPECT_EQ(history.size(), 3u);

    // A restore from a map that is not kept any more takes its list rather than a copy.
    VariantMap saved;
    history.save(saved, "h");
    History restored;
    restored.restore(std::move(saved), "h");
    EXPECT_EQ(restored.getCommands(), history.getCommands());
    // Taken by value because the elements of an initializer list are const and could not be moved
    // from. On the first pass the history still holds three commands, so the restore has something
    // to clear.
    for (VariantMap bad : {VariantMap{}, VariantMap{{"h", 3}}}) {
        restored.restore(std::move(bad), "h");
        EXPECT_FALSE(restored.canUndo());
    }
}

TEST(History, GettersOfDamagedRecordsReadSafeValues) {
    // Entries missing or of the wrong kind read as the documented fallbacks, never as a tableau place.
    VariantMap map = Command(true).getValues();
    map.erase(typeKey);
    // The text is not converted: reading it as 0 would name a real tableau column, so the getter
    // answers NO_CARD_POS. The float in the next line is refused in the same way, although it is a
    // whole number.
    map[fromXKey] = "0";
    map[toYKey] = 1.0f;
    map.erase(fromCardNumKey);
    Command command(map);
    EXPECT_EQ(command.getType(), Command::REMOVE_CARDS);
    EXPECT_EQ(command.getFromX(), Command::NO_CARD_POS);
    EXPECT_EQ(command.getToY(), Command::NO_CARD_POS);
    EXPECT_EQ(command.getFromCard().number, -1);
    EXPECT_EQ(command.getFromCard().type, Card::NONE);
    EXPECT_FALSE(command.isWellFormed());
}

TEST(History, IsWellFormed) {
    const Card queen = card(12, Card::HEARTS), ace = card(1, Card::SPADES), king = card(13, Card::DIAMONDS);
    const Card five = card(5, Card::CLUBS);
    auto remove = [](int fx, int fy, int tx, int ty, const Card& a, const Card& b) {
        return Command(fx, fy, tx, ty, &a, &b).getValues();
    };
    // The map comes in by value, so a case changes its own copy and the shared base records stay
    // valid for the next one.
    auto with = [](VariantMap map, const char* key, Variant value) {
        map[key] = std::move(value);
        return map;
    };
    auto without = [](VariantMap map, const char* key) {
        map.erase(key);
        return map;
    };
    // Queen and Ace make 12 + 1 = 13 and lie at two different places, so this record is valid and
    // a single change to it tests a single rule.
    const VariantMap pair = remove(0, 6, 1, 6, queen, ace);
    const VariantMap draw = Command(&five).getValues();

    // Tableau places are x, then y, with 0 <= x <= y <= 6. A waste place repeats its code on both
    // axes, -1 or -3. The code -2 is accepted as the to place of a King stored twice. Extra keys
    // do no harm.
    const std::pair<const char*, VariantMap> good[] = {
        {"tableau pair", pair},
        {"apex with top waste", remove(-1, -1, 0, 0, ace, queen)},
        {"tableau with second waste", remove(3, 5, -3, -3, queen, ace)},
        {"both waste cards", remove(-1, -1, -3, -3, ace, queen)},
        {"King alone on the tableau", remove(2, 4, -2, -2, king, king)},
        {"King alone from the second waste", remove(-3, -3, -2, -2, king, king)},
        {"draw", draw},
        {"recycle", Command(true).getValues()},
        {"recycle without top", Command(false).getValues()},
        {"extra key", with(pair, "note", 1)},
    };
    for (const auto& [name, map] : good) EXPECT_TRUE(Command::isWellFormed(map)) << name;

    // Row 3 ends at x = 3, so 4, 3 fails, and Queen with five makes 17, not 13. Some records fail
    // by combination alone: a recycle with all positions 0 agrees with itself, but 0 is no waste
    // code.
    const std::pair<const char*, VariantMap> bad[] = {
        {"empty", VariantMap{}},
        {"missing toY", without(pair, toYKey)},
        {"missing status", without(draw, fromCardStatusKey)},
        {"type as string", with(pair, typeKey, "0")},
        {"position as float", with(pair, fromXKey, 0.0f)},
        {"type 3", with(pair, typeKey, 3)},
        {"type -1", with(pair, typeKey, -1)},
        {"x beyond the row", remove(4, 3, 0, 6, queen, ace)},
        {"row 7", remove(0, 7, 0, 6, queen, ace)},
        {"negative x", remove(-1, 3, 0, 6, queen, ace)},
        {"mixed waste codes", remove(-1, -3, 0, 6, queen, ace)},
        {"from without a card", remove(-2, -2, 0, 6, queen, ace)},
        {"code -4", remove(-4, -4, 0, 6, queen, ace)},
        {"pair not 13", remove(0, 6, 1, 6, queen, five)},
        {"same place twice", remove(1, 6, 1, 6, queen, ace)},
        {"same waste place twice", remove(-1, -1, -1, -1, queen, ace)},
        {"non-King alone", remove(0, 6, -2, -2, queen, queen)},
        {"King alone with another card", remove(0, 6, -2, -2, king, queen)},
        {"number 0", with(pair, fromCardNumKey, 0)},
        {"number 14", with(pair, toCardNumKey, 14)},
        {"suit 4", with(pair, fromCardTypeKey, 4)},
        {"status 4", with(pair, toCardStatusKey, 4)},
        {"draw not at -1", with(draw, toXKey, -3)},
        {"draw of two cards", with(draw, toCardTypeKey, 3)},
        {"draw of no card", Command(static_cast<const Card*>(nullptr)).getValues()},
        {"recycle with mixed codes", with(Command(true).getValues(), toYKey, -3)},
        {"recycle at a tableau place",
         with(with(with(with(Command(true).getValues(), fromXKey, 0), fromYKey, 0), toXKey, 0), toYKey, 0)},
        {"recycle with a card", with(Command(true).getValues(), fromCardNumKey, 5)},
    };
    for (const auto& [name, map] : bad) EXPECT_FALSE(Command::isWellFormed(map)) << name;

    // One record repeated LIMIT times passes, though no game could remove the same pair twice:
    // records are judged singly and counted, not played through.
    VariantList list(History::LIMIT, Variant(pair));
    EXPECT_TRUE(History::isWellFormed(list));
    list.push_back(pair);
    EXPECT_FALSE(History::isWellFormed(list)) << "more than the limit";
    // The first element is valid, so the check has to go on to the second; one bad element spoils
    // the whole list.
    EXPECT_FALSE(History::isWellFormed(VariantList{Variant(pair), Variant(3)})) << "element not a map";
    EXPECT_FALSE(History::isWellFormed(VariantList{Variant(pair), Variant(VariantMap{})})) << "empty record";
}
