// The state of the running game as one JSON document: the scene's play state, the pyramid, the stock,
// the history, the buttons, the clock, the dialogs, the clear display and best times, the stored
// settings and counters, the saved-game file, the host calls and every card sprite with its position.
// docs/automation.md describes every field; the shape is an interface, extended but not changed.
//
// In the global namespace: the game scene names this class as a friend, for its private fields.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

class MainScene;

class StateDump {
public:
    // What the driver knows and the scene does not.
    struct Context {
        std::uint64_t frame = 0;  // frames run since this launch of the game
        int launch = 1;           // 1 for the first launch, +1 for every restart
    };

    // The dump of the running game; "game" is null when no game scene runs.
    static nlohmann::json build(const Context& context);
    static nlohmann::json ofGame(MainScene* game, const Context& context);

    // A float as the shortest decimal that reads back as the same float, so 0.07f dumps as 0.07.
    static nlohmann::json number(float value);
};
