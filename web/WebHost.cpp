#include "web/WebHost.h"

#include <emscripten.h>

#include <cstdio>

#include "app/HostCallbacks.h"
#include "desktop/host/DesktopHost.h"
#include "desktop/host/PhotoPreparer.h"
#include "desktop/host/ShareNotice.h"
#include "felt/core/Application.h"
#include "felt/core/Director.h"
#include "felt/core/Worker.h"
#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "ui/Captions.h"

namespace {

bool japanese() {
    return felt::Application::getCurrentLanguage() == felt::Language::JAPANESE;
}

}  // namespace

// The page's side of the calls (web/library.js).
extern "C" {
// 1: the browser's share sheet was opened; 2: the text went to the clipboard; 0: neither can be done.
int tavolin8_web_share(const char* text);
void tavolin8_web_open_page(const char* name);
void tavolin8_web_choose_colour(int isCard, int red, int green, int blue);
void tavolin8_web_choose_photo(int isCard, double maxBytes);
}

namespace web {

WebHost& WebHost::install() {
    static WebHost host;  // the page never ends the program: no destructor would run anyway
    platform::NativeController::setHost(&host);
    return host;
}

void WebHost::shared() {
    if (tavolin8_web_share(desktop::DesktopHost::shareText().c_str()) == 2)
        desktop::ShareNotice::show(caption(Caption::SHARE_COPIED, japanese()));
}

void WebHost::licences() {
    tavolin8_web_open_page(kLicencesPage);
}

void WebHost::privacyPolicy() {
    tavolin8_web_open_page(kPrivacyPage);
}

void WebHost::dispInterstitialAds() {
    // No advertisement: closed as soon as it was asked for.
    platform::HostCallbacks::adsDismiss();
}

void WebHost::showColorPicker(bool isCard, felt::Color3B colour) {
    tavolin8_web_choose_colour(isCard, colour.r, colour.g, colour.b);
}

void WebHost::pickGallery(bool isCard) {
    tavolin8_web_choose_photo(isCard, static_cast<double>(desktop::PhotoLimits{}.maxFileBytes));
}

void WebHost::colourChosen(bool isCard, int red, int green, int blue) {
    platform::HostCallbacks::selectedColor(isCard, red, green, blue);
}

void WebHost::photoChosen(bool isCard, const std::string& path) {
    const std::string directory = felt::FileService::shared().getWritablePath();
    // Decoding and scaling a large photo takes a while: between frames, not inside the one that asked.
    felt::Worker([isCard, path, directory] {
        const desktop::PreparedPhoto photo = desktop::PhotoPreparer::prepare(path, isCard, directory);
        std::remove(path.c_str());
        if (!photo.ok()) {
            platform::HostCallbacks::pickGalleryError(true, photo.outOfMemory());
            return;
        }
        // The keys are in the store before the answer is taken (the queue keeps the order).
        felt::Director::post(
            [photo, isCard] { desktop::PhotoPreparer::store(photo, isCard, felt::KeyValueStore::shared()); });
        platform::HostCallbacks::pickGalleryEnd(isCard);
    }).detach();
}

void WebHost::photoRefused(bool, bool tooLarge) {
    platform::HostCallbacks::pickGalleryError(true, tooLarge);
}

}  // namespace web

// The page's answers to the choosers.
extern "C" {
EMSCRIPTEN_KEEPALIVE void tavolin8_web_colour(int isCard, int red, int green, int blue) {
    if (auto* host = dynamic_cast<web::WebHost*>(platform::NativeController::getHost()))
        host->colourChosen(isCard != 0, red, green, blue);
}
EMSCRIPTEN_KEEPALIVE void tavolin8_web_photo(int isCard, const char* path) {
    if (auto* host = dynamic_cast<web::WebHost*>(platform::NativeController::getHost()))
        host->photoChosen(isCard != 0, path);
}
EMSCRIPTEN_KEEPALIVE void tavolin8_web_photo_refused(int isCard, int tooLarge) {
    if (auto* host = dynamic_cast<web::WebHost*>(platform::NativeController::getHost()))
        host->photoRefused(isCard != 0, tooLarge != 0);
}
}
