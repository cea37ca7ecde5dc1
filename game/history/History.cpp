#include "history/History.h"

History::History() {
    commands.reserve(LIMIT);
}

void History::push(const Command& command) {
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
    if (commands.empty()) return Command(VariantMap{});
    VariantMap map = std::move(commands.back().asValueMap());
    commands.pop_back();
    return Command(map);
}

void History::save(VariantMap& map, const std::string& key) const {
    map[key] = commands;
}

void History::restore(const VariantMap& map, const std::string& key) {
    commands.clear();
    auto it = map.find(key);
    if (it == map.end() || it->second.getType() != Variant::Type::LIST) return;
    commands = it->second.asValueVector();
    if (commands.capacity() < LIMIT) commands.reserve(LIMIT);
}

bool History::isWellFormed(const VariantList& list) {
    if (list.size() > LIMIT) return false;
    for (const Variant& element : list) {
        if (element.getType() != Variant::Type::MAP || !Command::isWellFormed(element.asValueMap()))
            return false;
    }
    return true;
}
