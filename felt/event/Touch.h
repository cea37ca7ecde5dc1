// One finger (or the mouse) on the screen, in design points with the origin at the bottom left.
// The backend keeps one Touch per finger from its began to its ended/cancelled and moves it.
#pragma once

#include "felt/base/Geometry.h"
#include "felt/base/Ref.h"

namespace felt {

class Touch : public Ref {
public:
    // A touch that begins at `location`; `id` tells simultaneous fingers apart.
    Touch(int id, Vec2 location) : id_(id), start_(location), previous_(location), location_(location) {}

    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    // The finger moved: the old location becomes the previous one.
    void setLocation(Vec2 location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_;
    Vec2 start_;
    Vec2 previous_;
    Vec2 location_;
};

}  // namespace felt
