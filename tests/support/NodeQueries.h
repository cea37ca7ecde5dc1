// Finding and reaching nodes of a scene from a test: a node's centre on the screen, the node of a
// type with a tag, and scrolling a list to one of its rows. A base of the fixtures that touch
// dialogs and the game scene, so their tests call these unqualified.
#pragma once

#include <algorithm>

#include "felt/scene/Node.h"
#include "felt/ui/ListView.h"

namespace testsupport {

struct NodeQueries {
    // The centre of `node`'s content in world points.
    static felt::Vec2 centreOf(const felt::Node* node) {
        const felt::Size size = node->getContentSize();
        return node->convertToWorldSpace(felt::Vec2(size.width / 2, size.height / 2));
    }

    // The first node of type T with `tag` under `root` (depth first, `root` itself excluded); null
    // when there is none or `root` is null.
    template <class T>
    static T* findTagged(const felt::Node* root, int tag) {
        if (!root) return nullptr;
        for (felt::Node* child : root->getChildren()) {
            if (auto* match = dynamic_cast<T*>(child); match && child->getTag() == tag) return match;
            if (T* deeper = findTagged<T>(child, tag)) return deeper;
        }
        return nullptr;
    }

    // Scrolls `list` so that `node` (inside it) sits in the middle of its visible part, or as close
    // as the list's ends allow.
    static void reveal(felt::ui::ListView* list, const felt::Node* node) {
        list->doLayout();
        const felt::Rect clip = list->getWorldClipRect();
        const float middle = clip.origin.y + clip.size.height / 2;
        const float offset = list->getScrollOffset() + (middle - centreOf(node).y);
        list->jumpToOffset(std::clamp(offset, 0.0f, list->getMaxScrollOffset()));
    }
};

}  // namespace testsupport
