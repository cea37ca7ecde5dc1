// A running scene on the headless view and a finger that drives it with synthetic touches through
// the event dispatcher: what the widget and the dialog fixtures both stand on.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "felt/backend/HeadlessView.h"
#include "felt/core/Director.h"
#include "felt/event/EventDispatcher.h"
#include "felt/event/Touch.h"
#include "felt/scene/Scene.h"

namespace testsupport {

class TouchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        felt::Director::destroyInstance();
        director = felt::Director::getInstance();
        director->setView(std::make_unique<felt::HeadlessView>());
        scene = felt::Scene::create();
        director->runScene(scene);
    }
    void TearDown() override { felt::Director::destroyInstance(); }

    felt::EventDispatcher& events() { return *director->getEventDispatcher(); }
    felt::HeadlessView& view() { return *static_cast<felt::HeadlessView*>(director->getView()); }
    void frames(int count) { view().stepFrames(count); }

    // One finger: press, moves, release or cancel.
    class Finger {
    public:
        Finger(TouchFixture& fixture, felt::Vec2 at, int id = 0)
            : fixture_(fixture), touch_(new felt::Touch(id, at)) {
            touch_->release();  // held by the RefPtr alone
            fixture_.events().dispatchTouchBegan(touch_.get());
        }
        Finger& moveTo(felt::Vec2 to) {
            touch_->setLocation(to);
            fixture_.events().dispatchTouchMoved(touch_.get());
            return *this;
        }
        // Moves to `to` in `steps` equal moves, one frame apart.
        Finger& slideTo(felt::Vec2 to, int steps) {
            const felt::Vec2 from = touch_->getLocation();
            for (int i = 1; i <= steps; ++i) {
                moveTo(from + (to - from) * (static_cast<float>(i) / steps));
                fixture_.frames(1);
            }
            return *this;
        }
        void release() { fixture_.events().dispatchTouchEnded(touch_.get()); }
        void cancel() { fixture_.events().dispatchTouchCancelled(touch_.get()); }

    private:
        TouchFixture& fixture_;
        felt::RefPtr<felt::Touch> touch_;
    };

    void tap(felt::Vec2 at) { Finger(*this, at).release(); }

    felt::Director* director = nullptr;
    felt::Scene* scene = nullptr;
};

}  // namespace testsupport
