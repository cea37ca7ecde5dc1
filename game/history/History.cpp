/*
 * Turns each command into a variant map and keeps the maps in one list, so that moves can be taken
 * back and the list stored as it is. The add forms all go through push, where the limit is kept,
 * and undo takes from the back. Both restore forms replace the whole list.
 */
#include "history/History.h"

#include <cassert>
#include <utility>

History::History() {
    commands.reserve(LIMIT);
}

void History::push(const Command& command) {
    // With 5,000 held, the erase leaves 4,999 and the append makes 5,000 again, so the reserved
    // room suffices.
    if (commands.size() >= LIMIT) {
        // Drop the oldest: everything moves one place towards the front (moves of map handles, cheap).
        commands.erase(commands.begin());
    }
    commands.emplace_back(command.getValues());
}

void History::add(const int& fromX, const int& fromY, const int& toX, const int& toY, const Card* fromCard,
                  const Card* toCard) {
    push(Command(fromX, fromY, toX, toY, fromCard, toCard));
}

void History::add(const Card* card) {
    push(Command(card));
}

void History::add(const bool& recycled) {
    push(Command(recycled));
}

Command History::undo() {
    assert(!commands.empty() && "undo on an empty history: callers check canUndo() first");
    // In a build without assertions this line alone keeps back() from being called on an empty
    // list, which is undefined.
    if (commands.empty()) return Command(VariantMap{});
    VariantMap map = std::move(commands.back().asValueMap());
    commands.pop_back();
    return Command(map);
}

void History::save(VariantMap& map, const std::string& key) const {
    map[key] = commands;
}

History::Lent::Lent(History& history, VariantMap& map, std::string key)
    : history_(history), map_(map), key_(std::move(key)) {
    // Replaces whatever lay under the key. The destructor erases the entry, so an earlier value
    // does not come back.
    map_[key_] = Variant(std::move(history_.commands));
    history_.commands.clear();  // a moved-from vector is valid but unspecified
}

History::Lent::~Lent() {
    auto it = map_.find(key_);
    if (it == map_.end() || it->second.getType() != Variant::Type::LIST) return;
    history_.commands = std::move(it->second.asValueVector());
    map_.erase(it);
    if (history_.commands.capacity() < LIMIT) history_.commands.reserve(LIMIT);
}

void History::restore(VariantMap&& map, const std::string& key) {
    commands.clear();
    auto it = map.find(key);
    if (it == map.end() || it->second.getType() != Variant::Type::LIST) return;
    commands = std::move(it->second.asValueVector());
    if (commands.capacity() < LIMIT) commands.reserve(LIMIT);
}

// A named map lands here and is copied, even if it is not const; only a temporary or std::move
// picks the overload above.
void History::restore(const VariantMap& map, const std::string& key) {
    commands.clear();
    auto it = map.find(key);
    if (it == map.end() || it->second.getType() != Variant::Type::LIST) return;
    commands = it->second.asValueVector();
    if (commands.capacity() < LIMIT) commands.reserve(LIMIT);
}

// Read `records` only after true: a bad third element leaves the first two in it, and a list over
// LIMIT returns before the old contents are cleared.
bool History::isWellFormed(const VariantList& list, std::vector<Command::Fields>* records) {
    if (list.size() > LIMIT) return false;
    if (records) {
        records->clear();
        records->reserve(list.size());
    }
    for (const Variant& element : list) {
        if (element.getType() != Variant::Type::MAP) return false;
        const std::optional<Command::Fields> fields = Command::readFields(element.asValueMap());
        if (!fields || !Command::isWellFormed(*fields)) return false;
        if (records) records->push_back(*fields);
    }
    return true;
}
