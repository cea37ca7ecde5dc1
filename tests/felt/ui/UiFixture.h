// A running scene on the headless view, images written on demand, and a finger to drive widgets
// with synthetic touches through the event dispatcher.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "felt/backend/HeadlessView.h"
#include "felt/backend/ImageFile.h"
#include "felt/core/Director.h"
#include "felt/event/EventDispatcher.h"
#include "felt/event/Touch.h"
#include "felt/io/TempDir.h"
#include "felt/render/Image.h"
#include "felt/scene/Scene.h"

namespace felt::testing {

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Director::destroyInstance();
        director_ = Director::getInstance();
        director_->setView(std::make_unique<HeadlessView>());
        scene_ = Scene::create();
        director_->runScene(scene_);
    }
    void TearDown() override { Director::destroyInstance(); }

    // The path of a PNG of `width` x `height` filled with `color` (written once per name).
    std::string image(const std::string& name, int width, int height, Color4B color = {255, 255, 255, 255}) {
        const std::string path = dir_.file(name + ".png");
        if (!written_.count(path)) image(name, Image(width, height, color));
        return path;
    }
    // The path of a PNG of `pixels` (written now).
    std::string image(const std::string& name, const Image& pixels) {
        const std::string path = dir_.file(name + ".png");
        EXPECT_TRUE(saveImagePng(pixels, path));
        written_[path] = true;
        return path;
    }

    EventDispatcher& events() { return *director_->getEventDispatcher(); }
    HeadlessView& view() { return *static_cast<HeadlessView*>(director_->getView()); }
    void frames(int count) { view().stepFrames(count); }

    // One finger: press, moves, release or cancel.
    class Finger {
    public:
        Finger(UiFixture& fixture, Vec2 at, int id = 0) : fixture_(fixture), touch_(new Touch(id, at)) {
            touch_->release();  // held by the RefPtr alone
            fixture_.events().dispatchTouchBegan(touch_.get());
        }
        Finger& moveTo(Vec2 to) {
            touch_->setLocation(to);
            fixture_.events().dispatchTouchMoved(touch_.get());
            return *this;
        }
        // Moves to `to` in `steps` equal moves, one frame apart.
        Finger& slideTo(Vec2 to, int steps) {
            const Vec2 from = touch_->getLocation();
            for (int i = 1; i <= steps; ++i) {
                moveTo(from + (to - from) * (static_cast<float>(i) / steps));
                fixture_.frames(1);
            }
            return *this;
        }
        void release() { fixture_.events().dispatchTouchEnded(touch_.get()); }
        void cancel() { fixture_.events().dispatchTouchCancelled(touch_.get()); }

    private:
        UiFixture& fixture_;
        RefPtr<Touch> touch_;
    };

    void tap(Vec2 at) { Finger(*this, at).release(); }

    Director* director_ = nullptr;
    Scene* scene_ = nullptr;

private:
    TempDir dir_;
    std::map<std::string, bool> written_;
};

}  // namespace felt::testing
