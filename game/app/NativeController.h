// The game's requests to its host (share, the licence and privacy pages, interstitial ads, the photo
// gallery, the colour picker). Every request goes through one seam, a platform::Host chosen by the
// launcher at start: the JNI bridge on the phone, the desktop host on the desktop, or none (every
// request a no-op). Answers never come back through here: the host calls the native callbacks, which
// queue them on the game thread.
//
// Game thread only. The host is not owned; the launcher keeps it alive while it is installed.
#pragma once

#include <string>
#include <vector>

#include "felt/base/Geometry.h"

namespace platform {

// What a host offers the game. Each call is synchronous and made on the game thread; a host that
// cannot do something simply does nothing.
class Host {
public:
    virtual ~Host() = default;

    virtual void shared() = 0;
    virtual void licences() = 0;
    virtual void privacyPolicy() = 0;
    // Shows an advertisement; the host answers with adsDismiss once it is gone.
    virtual void dispInterstitialAds() = 0;
    // Lets the player pick a photo for the card back (`isCard`) or the background; answered with
    // pickGalleryEnd or pickGalleryError.
    virtual void pickGallery(bool isCard) = 0;
    // A colour picker starting at `colour`; answered with selectedColor(isCard, ...).
    virtual void showColorPicker(bool isCard, felt::Color3B colour) = 0;
};

// One request as the game made it: the host method's name and its arguments as the host receives
// them (booleans as 0/1, colour channels as 0-255).
struct HostCall {
    std::string name;
    std::vector<int> args;
    bool delivered = false;  // a host was installed to receive it

    bool operator==(const HostCall&) const = default;
};

class NativeController {
public:
    NativeController() = delete;

    // The log keeps the most recent calls only.
    static constexpr std::size_t kMaxLoggedCalls = 64;

    // Installs the host (nullptr: requests are logged and dropped). Not owned.
    static void setHost(Host* host);
    static Host* getHost();

    static void shared();
    static void licences();
    static void privacyPolicy();
    static void dispInterstitialAds();
    static void pickGallery(const bool& isCard);
    static void showColorPicker(const bool& isCard, const felt::Color3B& colour);

    // Every request since the last clear, oldest first (for the automation dump and tests).
    static const std::vector<HostCall>& getCallLog();
    static void clearCallLog();
};

}  // namespace platform
