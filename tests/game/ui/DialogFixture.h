// A running scene on the headless view with a "table" layer that the dialogs are added to, a
// listener under everything that counts the touches reaching the table, a fresh writable directory
// (settings store, best times, made images) and a finger for synthetic touches.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/NativeController.h"
#include "felt/event/EventListener.h"
#include "felt/event/Touch.h"
#include "felt/scene/Layer.h"
#include "game/store/WritableDir.h"
#include "support/NodeQueries.h"
#include "support/TouchFixture.h"

namespace dialogtest {

class DialogFixture : public testsupport::TouchFixture, protected testsupport::NodeQueries {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        table = felt::Layer::create();
        scene->addChild(table);
        tableListener = felt::TouchListener::create();
        tableListener->onTouchBegan = [this](felt::Touch*, felt::Event*) {
            ++tableTouches;
            return true;
        };
        events().addListener(tableListener.get(), table);
        platform::NativeController::setHost(nullptr);
        platform::NativeController::clearCallLog();
    }

    void TearDown() override {
        tableListener = nullptr;
        TouchFixture::TearDown();
        platform::NativeController::clearCallLog();
    }

    void tapNode(const felt::Node* node) { tap(centreOf(node)); }

    // The names of the host calls made so far.
    static std::vector<std::string> hostCalls() {
        std::vector<std::string> names;
        for (const auto& call : platform::NativeController::getCallLog()) names.push_back(call.name);
        return names;
    }

    WritableDir dir;
    felt::Layer* table = nullptr;  // the dialogs' parent, standing in for the game layer
    felt::RefPtr<felt::TouchListener> tableListener;
    int tableTouches = 0;  // touches that reached the table beneath the dialogs
};

}  // namespace dialogtest
