#include "app/HostCallbacks.h"

#include <cstdint>
#include <utility>

#include "felt/base/Geometry.h"
#include "felt/core/Director.h"
#include "felt/scene/Scene.h"
#include "scene/MainScene.h"

namespace platform {

namespace {

// Queues `answer` for the game layer running when it is taken from the queue. post() rather than
// getInstance(): a host thread must never create the director, and an answer that arrives after the
// engine was torn down is dropped.
template <typename Answer>
void deliver(Answer answer) {
    felt::Director::post([answer = std::move(answer)] {
        if (MainScene* game = MainScene::running()) answer(*game);
    });
}

std::uint8_t lowByte(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

void HostCallbacks::selectedColor(bool isCard, int red, int green, int blue) {
    const felt::Color3B colour{lowByte(red), lowByte(green), lowByte(blue)};
    deliver([isCard, colour](MainScene& game) { game.selectedColor(isCard, colour); });
}

void HostCallbacks::pickGalleryEnd(bool isCard) {
    deliver([isCard](MainScene& game) { game.pickGalleryEnd(isCard); });
}

void HostCallbacks::pickGalleryError(bool flag, bool outOfMemory) {
    deliver([flag, outOfMemory](MainScene& game) { game.pickGalleryError(flag, outOfMemory); });
}

void HostCallbacks::adsDismiss() {
    deliver([](MainScene& game) { game.adsDismiss(); });
}

}  // namespace platform
