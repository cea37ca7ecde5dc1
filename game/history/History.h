// The undo stack: the maps of the recorded commands, oldest first, at most LIMIT of them (adding to a
// full history drops the oldest). A plain value owned by the game scene.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cards/Card.h"
#include "felt/base/Variant.h"
#include "history/Command.h"

class History {
public:
    static constexpr std::size_t LIMIT = 5000;

    History();  // empty, with room for LIMIT commands
    virtual ~History() = default;

    // The three record forms of Command, appended after dropping the oldest when LIMIT are held.
    void add(const int& fromX, const int& fromY, const int& toX, const int& toY, const Card* fromCard,
             const Card* toCard);
    void add(const Card* card);
    void add(const bool& recycled);

    bool canUndo() const { return !commands.empty(); }
    // Removes and answers the newest command. On an empty history (a caller error) it answers an
    // empty record, whose getters read the safe values of Command.
    Command undo();
    void clear() { commands.clear(); }

    // Stores the commands as one list under `key` in `map`.
    void save(VariantMap& map, const std::string& key) const;

    // The commands moved (not copied: 5,000 maps) under `key` in `map` for as long as it lives, for a
    // write of `map`; the history holds them again when it ends, also by an exception. Meanwhile the
    // history is empty and neither it nor that entry may be changed.
    class Lent {
    public:
        Lent(History& history, VariantMap& map, std::string key);
        ~Lent();
        Lent(const Lent&) = delete;
        Lent& operator=(const Lent&) = delete;

    private:
        History& history_;
        VariantMap& map_;
        std::string key_;
    };
    // Replaces the commands by the list stored under `key`, element by element as stored (no check,
    // no limit: the saved-game reader validates first). A missing key or a value that is not a list
    // leaves the history empty.
    void restore(const VariantMap& map, const std::string& key);
    // The same, moving the list out of `map` rather than copying it.
    void restore(VariantMap&& map, const std::string& key);

    const VariantList& getCommands() const { return commands; }
    std::size_t size() const { return commands.size(); }

    // True when the list could have come from a History: at most LIMIT elements, each a map that
    // Command::isWellFormed accepts. `records`, when given, receives the fields of each, in order.
    static bool isWellFormed(const VariantList& list, std::vector<Command::Fields>* records = nullptr);

private:
    void push(const Command& command);

    VariantList commands;
};
