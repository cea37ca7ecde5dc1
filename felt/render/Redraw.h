// Whether something visible changed since the last drawn frame: set by whatever changes what the
// screen shows (a node, a texture's pixels), taken by the director before it draws. A table at rest
// draws nothing. Game thread only.
#pragma once

namespace felt {

class Redraw {
public:
    Redraw() = delete;
    static void request() { pending_ = true; }
    // Answers whether a redraw was requested, and clears the request.
    static bool take() {
        const bool pending = pending_;
        pending_ = false;
        return pending;
    }

private:
    static inline bool pending_ = true;  // the first frame is always drawn
};

}  // namespace felt
