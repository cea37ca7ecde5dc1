// The browser game's host: what the phone's host activity does, done by the page.
// - shared: the desktop's share text through the Web Share API where the browser has it; otherwise
//   it goes to the clipboard and a notice says so, as on the desktop.
// - licences, privacyPolicy: the pages served beside the game (licences.html, privacy.html) open in a
//   new tab.
// - dispInterstitialAds: there are no advertisements; answers adsDismiss at once.
// - showColorPicker: the page's <input type=color>, starting at the colour; a chosen colour answers
//   selectedColor, a cancelled chooser nothing.
// - pickGallery: the page's <input type=file accept="image/*">; the picked file is copied into the
//   program's memory file system and goes through the desktop's photo preparation (size limits,
//   orientation, crop) into the data folder, on the game thread between frames (felt/core/Worker.h),
//   before pickGalleryEnd; a refused or undecodable file answers pickGalleryError.
//
// One host for the life of the page; requests and answers are on the game thread (the page's one).
#pragma once

#include <string>

#include "app/NativeController.h"

namespace web {

class WebHost final : public platform::Host {
public:
    static constexpr const char* kLicencesPage = "licences.html";
    static constexpr const char* kPrivacyPage = "privacy.html";

    // The host of the page, installed as the game's host.
    static WebHost& install();

    void shared() override;
    void licences() override;
    void privacyPolicy() override;
    void dispInterstitialAds() override;
    void pickGallery(bool isCard) override;
    void showColorPicker(bool isCard, felt::Color3B colour) override;

    // The page's answers (through the exported functions of WebHost.cpp).
    void colourChosen(bool isCard, int red, int green, int blue);
    void photoChosen(bool isCard, const std::string& path);
    void photoRefused(bool isCard, bool tooLarge);
};

}  // namespace web
