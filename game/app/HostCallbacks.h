// The host's answers to the game's requests (colour picker, photo gallery, advertisement). The host
// calls these on its own threads; each one only copies its arguments into a function queued on the
// game thread (Director::post) and returns at once. There the function finds the running scene's
// game layer (MainScene::running) and makes the call, or drops the answer when no game scene is running (during a
// scene change). Answers are applied one after the other, in the order they were queued.
#pragma once

namespace platform {

class HostCallbacks {
public:
    HostCallbacks() = delete;

    // Colour channels keep their low 8 bits, as the host passes Java shorts (red 300 gives 44).
    static void selectedColor(bool isCard, int red, int green, int blue);
    static void pickGalleryEnd(bool isCard);
    // `flag` plays no part in what the game shows.
    static void pickGalleryError(bool flag, bool outOfMemory);
    static void adsDismiss();
};

}  // namespace platform
