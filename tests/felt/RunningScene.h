// A running scene on a fresh director without a view, stepped by frames of 1/60 s: what the tests of
// nodes, actions, events and particles start from.
#pragma once

#include <gtest/gtest.h>

#include "felt/core/Director.h"
#include "felt/scene/Scene.h"

namespace felt::testing {

class RunningScene : public ::testing::Test {
protected:
    void SetUp() override {
        Director::destroyInstance();
        director_ = Director::getInstance();
        scene_ = Scene::create();
        director_->runScene(scene_);
    }
    void TearDown() override { Director::destroyInstance(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) director_->drawFrame(1.0f / 60);
    }

    Director* director_ = nullptr;
    Scene* scene_ = nullptr;
};

}  // namespace felt::testing
