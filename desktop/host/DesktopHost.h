// The desktop game's host: what the phone's host activity does, done on this machine.
// - shared: a short share text goes to the clipboard, and a notice says so.
// - licences, privacyPolicy: the pages installed with the game open in the browser (xdg-open).
// - dispInterstitialAds: there are no advertisements; answers adsDismiss at once.
// - showColorPicker, pickGallery: zenity's colour and file choosers; a picked photo is prepared
//   into the writable directory (PhotoPreparer) and its keys stored before pickGalleryEnd.
// Choosers and photo preparation run on worker threads; every answer reaches the game through the
// game-thread queue. Without a display (or zenity) the choosers do nothing.
//
// Installed by the launcher for the life of the game; requests come on the game thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/NativeController.h"
#include "desktop/host/Chooser.h"
#include "desktop/host/PhotoPreparer.h"

namespace desktop {

struct DesktopHostOptions {
    std::optional<std::string> pickFile;      // replaces the file chooser's answer
    std::optional<felt::Color3B> pickColour;  // replaces the colour chooser's answer
    // Jobs run on the game thread, one frame's answer after the request (scripted, headless runs:
    // the answer never races the script).
    bool runInline = false;
    std::string docsDir;              // where licences.html and privacy.html are; empty: built or installed
    std::string zenity = "zenity";    // the choosers' program
    std::string opener = "xdg-open";  // the program that shows a page
    // Whether dialogs and pages can be shown now (game thread); empty: a window on an X11 or
    // Wayland display.
    std::function<bool()> hasDisplay;
    PhotoLimits limits;
};

class DesktopHost final : public platform::Host {
public:
    static constexpr const char* kLicencesPage = "licences.html";
    static constexpr const char* kPrivacyPage = "privacy.html";

    explicit DesktopHost(DesktopHostOptions options = {});
    // Closes open choosers (they answer nothing), waits for the workers and uninstalls itself.
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // A host made from `options`, installed as the game's host until it is destroyed.
    static std::unique_ptr<DesktopHost> install(DesktopHostOptions options);
    // The launcher's host: fixed chooser answers when given, jobs inline when asked.
    static std::unique_ptr<DesktopHost> install(std::optional<std::string> pickFile,
                                                std::optional<felt::Color3B> pickColour, bool runInline);

    void shared() override;
    void licences() override;
    void privacyPolicy() override;
    void dispInterstitialAds() override;
    void pickGallery(bool isCard) override;
    void showColorPicker(bool isCard, felt::Color3B colour) override;

    // Blocks until every chooser, photo preparation and page opener started so far has finished.
    void waitForWorkers();

    // What Share puts on the clipboard.
    static std::string shareText();
    // The full path of an installed page, or empty when it is nowhere.
    std::string pagePath(const std::string& name) const;
    // A window on a display.
    static bool windowOnDisplay();

private:
    void openPage(const std::string& name);
    // Runs `job` on a worker thread (or inline); answers false when a chooser is already open.
    bool startChooserJob(std::function<void()> job);
    void joinWorkers();

    DesktopHostOptions options_;
    std::unique_ptr<Chooser> chooser_;
    std::atomic<bool> choosing_{false};  // one chooser (and its photo) at a time

    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex workersMutex_;
    std::vector<Worker> workers_;  // finished ones are joined when the next one starts
    // Page openers are not waited for on destruction (a browser may stay open); this counts them.
    struct Openers {
        std::mutex mutex;
        std::condition_variable idle;
        int running = 0;
    };
    std::shared_ptr<Openers> openers_ = std::make_shared<Openers>();
};

}  // namespace desktop
