/*
 * Forwards the game's requests to the installed host and keeps a short history of them. A request
 * is logged first and then passed on if a host is set, so one made without a host still leaves an
 * entry. The host pointer and the log are shared state without locks, so calls must stay on one
 * thread.
 */
#include "app/NativeController.h"

namespace platform {

namespace {

Host* gHost = nullptr;

std::vector<HostCall>& callLog() {
    static std::vector<HostCall> log;
    return log;
}

void record(const char* name, std::vector<int> args) {
    auto& log = callLog();
    // The oldest entry goes before the new one is added, so the size never passes 64; this
    // invalidates references to entries taken through getCallLog.
    if (log.size() >= NativeController::kMaxLoggedCalls) log.erase(log.begin());
    log.push_back(HostCall{name, std::move(args), gHost != nullptr});
}

}  // namespace

void NativeController::setHost(Host* host) {
    gHost = host;
}

Host* NativeController::getHost() {
    return gHost;
}

void NativeController::shared() {
    record("shared", {});
    if (gHost) gHost->shared();
}

void NativeController::licences() {
    record("licences", {});
    if (gHost) gHost->licences();
}

void NativeController::privacyPolicy() {
    record("privacyPolicy", {});
    if (gHost) gHost->privacyPolicy();
}

void NativeController::dispInterstitialAds() {
    record("dispInterstitialAds", {});
    if (gHost) gHost->dispInterstitialAds();
}

void NativeController::pickGallery(const bool& isCard) {
    record("pickGallery", {isCard ? 1 : 0});
    if (gHost) gHost->pickGallery(isCard);
}

void NativeController::showColorPicker(const bool& isCard, const felt::Color3B& colour) {
    record("showColorPicker", {isCard ? 1 : 0, colour.r, colour.g, colour.b});
    if (gHost) gHost->showColorPicker(isCard, colour);
}

const std::vector<HostCall>& NativeController::getCallLog() {
    return callLog();
}

void NativeController::clearCallLog() {
    callLog().clear();
}

}  // namespace platform
