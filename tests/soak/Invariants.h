// What must hold of the game after every event of a soak, read from the automation state dump
// (docs/automation.md): every card of the pack accounted for, a dump that agrees with itself (places,
// the uncovered list, the stock's counters and shown waste, the history, the buttons), no sprite left
// behind and nothing moving once the table is at rest, and a clock that counts only while it runs and
// only in play. Each broken rule is one line of text naming it.
//
// The checker keeps what it saw last (the clock, the counters) to compare the next dump with; a new
// launch of the game starts a fresh comparison (reset).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace soak {

class Invariants {
public:
    // When the dump was taken.
    struct Moment {
        int frames = 0;           // frames drawn since the previous check (0: right after an event)
        bool background = false;  // the application was in the background during those frames
        bool atRest = false;      // the driver let the table come to rest and no touch is down
        std::string game;         // the identity of the game scene (a new one may start from 0 again)
    };

    std::vector<std::string> check(const nlohmann::json& dump, const Moment& moment);
    // A new launch: the clock and counters of the last one are not compared with it.
    void reset();

private:
    struct Clock {
        std::string game;
        double time = 0;
        bool running = false;
        std::string status;
    };
    std::optional<Clock> clock_;
    std::optional<nlohmann::json> counters_;
};

}  // namespace soak
