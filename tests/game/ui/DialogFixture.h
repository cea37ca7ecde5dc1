// A running scene on the headless view with a "table" layer that the dialogs are added to, a
// listener under everything that counts the touches reaching the table, a fresh writable directory
// (settings store, best times, made images) and a finger for synthetic touches.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/NativeController.h"
#include "felt/event/EventListener.h"
#include "felt/event/Touch.h"
#include "felt/scene/Layer.h"
#include "felt/ui/ListView.h"
#include "game/store/WritableDir.h"
#include "support/TouchFixture.h"

namespace dialogtest {

class DialogFixture : public testsupport::TouchFixture {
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

    // The centre of `node`'s content in world points.
    static felt::Vec2 centreOf(const felt::Node* node) {
        const felt::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }
    void tapNode(const felt::Node* node) { tap(centreOf(node)); }

    // Scrolls `list` so that `node` (inside it) sits in the middle of its visible part, or as
    // close as the list's ends allow.
    static void reveal(felt::ui::ListView* list, const felt::Node* node) {
        list->doLayout();
        const felt::Rect clip = list->getWorldClipRect();
        const float middle = clip.origin.y + clip.size.height / 2;
        const float offset = list->getScrollOffset() + (middle - centreOf(node).y);
        list->jumpToOffset(std::clamp(offset, 0.0f, list->getMaxScrollOffset()));
    }

    // The first node of type T with `tag` under `root` (depth first, `root` itself excluded).
    template <class T>
    static T* findTagged(const felt::Node* root, int tag) {
        for (felt::Node* child : root->getChildren()) {
            if (auto* match = dynamic_cast<T*>(child); match && child->getTag() == tag) return match;
            if (T* deeper = findTagged<T>(child, tag)) return deeper;
        }
        return nullptr;
    }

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
