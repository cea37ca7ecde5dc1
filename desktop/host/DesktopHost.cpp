/*
 * Answers the game's host requests on the desktop: some at once, the choosers on worker threads
 * and the pages through an external program. A chooser request first asks the chooser whether it
 * can be shown, then passes through startChooserJob, which admits one job at a time; its result
 * goes back through HostCallbacks. Page requests are resolved to a file on disk and handed to a
 * detached thread that touches only a shared counter, so it may outlive the host. Chooser jobs use
 * the host itself, which is why destruction has to join them.
 */
#include "desktop/host/DesktopHost.h"

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "app/HostCallbacks.h"
#include "desktop/host/ChildProcess.h"
#include "desktop/host/FixedChooser.h"
#include "desktop/host/InstallDirs.h"
#include "desktop/host/ShareNotice.h"
#include "desktop/host/ZenityChooser.h"
#include "felt/backend/Clipboard.h"
#include "felt/backend/ImageFile.h"
#include "felt/backend/View.h"
#include "felt/base/Log.h"
#include "felt/core/Application.h"
#include "felt/core/Director.h"
#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "ui/Captions.h"

namespace desktop {

namespace {

constexpr const char* kLogTag = "host";

bool japanese() {
    return felt::Application::getCurrentLanguage() == felt::Language::JAPANESE;
}

}  // namespace

// The display check is filled in before the chooser is built, because the chooser is handed it.
// openPage also calls it without testing it, and calling an empty std::function throws.
DesktopHost::DesktopHost(DesktopHostOptions options) : options_(std::move(options)) {
    if (!options_.hasDisplay) options_.hasDisplay = &DesktopHost::windowOnDisplay;
    chooser_ =
        std::make_unique<FixedChooser>(options_.pickFile, options_.pickColour,
                                       std::make_unique<ZenityChooser>(options_.zenity, options_.hasDisplay));
}

// The order matters. Unregistering comes first, and only if this host is still the registered one,
// so a host installed later stays in place. Cancelling comes before joining, or the join would
// last until the player closed the dialog. Joining in the body keeps the members alive for jobs
// that captured `this`.
DesktopHost::~DesktopHost() {
    if (platform::NativeController::getHost() == this) platform::NativeController::setHost(nullptr);
    chooser_->cancel();
    joinWorkers();
}

std::unique_ptr<DesktopHost> DesktopHost::install(DesktopHostOptions options) {
    auto host = std::make_unique<DesktopHost>(std::move(options));
    // Only a raw pointer is registered, so the caller must keep the returned owner for as long as
    // requests may come.
    platform::NativeController::setHost(host.get());
    return host;
}

std::unique_ptr<DesktopHost> DesktopHost::install(std::optional<std::string> pickFile,
                                                  std::optional<felt::Color3B> pickColour, bool runInline) {
    DesktopHostOptions options;
    options.pickFile = std::move(pickFile);
    options.pickColour = pickColour;
    options.runInline = runInline;
    return install(std::move(options));
}

bool DesktopHost::windowOnDisplay() {
    // A headless game has no screen to put a dialog on, whatever DISPLAY says.
    felt::Director* director = felt::Director::peekInstance();
    felt::View* view = director ? director->getView() : nullptr;
    if (!view || view->getBackend() != felt::ViewBackend::WINDOW) return false;
    // Only presence counts: a variable set to an empty string passes too.
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

std::string DesktopHost::shareText() {
    return japanese()
               ? "tavolin8 — ピラミッド・ソリティア。足して13になる2枚を取り、ピラミッドの頂上を目指そう。"
               : "tavolin8 — pyramid solitaire: pair up cards that add up to 13 and clear the pyramid.";
}

void DesktopHost::shared() {
    // Headless, the clipboard is the process's own (the share still shows its notice).
    if (!felt::clipboard::setText(shareText())) return;
    ShareNotice::show(caption(Caption::SHARE_COPIED, japanese()));
}

std::string DesktopHost::pagePath(const std::string& name) const {
    std::vector<std::string> dirs;
    if (!options_.docsDir.empty()) dirs.push_back(options_.docsDir);
    if (const std::string installed = installedDocsDir(); !installed.empty()) dirs.push_back(installed);
    dirs.push_back(TAVOLIN8_BUILD_DOCS_DIR);
    dirs.push_back(TAVOLIN8_INSTALL_DOCS_DIR);
    // The first directory holding a regular file of that name wins, so docsDir overrides the rest.
    // With the error code, a directory that cannot be read counts as a miss instead of throwing.
    std::error_code error;
    for (const std::string& dir : dirs) {
        const std::filesystem::path path = std::filesystem::path(dir) / name;
        if (std::filesystem::is_regular_file(path, error))
            return std::filesystem::absolute(path, error).string();
    }
    return "";
}

void DesktopHost::openPage(const std::string& name) {
    const std::string path = pagePath(name);
    if (path.empty()) {
        felt::log::warning(kLogTag, "the page " + name + " is not installed");
        return;
    }
    if (!options_.hasDisplay() || !ChildProcess::findInPath(options_.opener)) {
        felt::log::warning(kLogTag, "cannot show " + path + ": no display or no " + options_.opener);
        return;
    }
    {
        // Counted before the thread starts; otherwise waitForWorkers called right after could see
        // 0 and return too early.
        std::lock_guard<std::mutex> lock(openers_->mutex);
        ++openers_->running;
    }
    // Detached: the opener may wait for the browser, which outlives the game. It keeps only what
    // it owns.
    std::thread([openers = openers_, argv = std::vector<std::string>{options_.opener, path}] {
        ChildProcess process;
        const std::optional<ProcessResult> result = process.run(argv);
        if (!result || result->exitCode != 0) felt::log::warning(kLogTag, "cannot show " + argv[1]);
        std::lock_guard<std::mutex> lock(openers->mutex);
        --openers->running;
        openers->idle.notify_all();
    }).detach();
}

void DesktopHost::licences() {
    openPage(kLicencesPage);
}

void DesktopHost::privacyPolicy() {
    openPage(kPrivacyPage);
}

void DesktopHost::dispInterstitialAds() {
    // No advertisement: closed as soon as it was asked for.
    platform::HostCallbacks::adsDismiss();
}

bool DesktopHost::startChooserJob(std::function<void()> job) {
    // Tests and sets in one step. A second request is dropped, not queued, and the flag stays set
    // through the whole job, including photo preparation.
    if (choosing_.exchange(true)) {
        felt::log::warning(kLogTag, "a chooser is already open");
        return false;
    }
    auto run = [this, job = std::move(job)] {
        job();
        choosing_ = false;
    };
    if (options_.runInline) {
        run();
        return true;
    }
    std::lock_guard<std::mutex> lock(workersMutex_);
    // A finished thread must still be joined, since destroying a joinable std::thread ends the
    // program.
    std::erase_if(workers_, [](Worker& worker) {
        if (!*worker.done) return false;
        worker.thread.join();
        return true;
    });
    // Separate from choosing_, which is cleared while the thread still has work to do. It is held
    // by shared pointer because the Worker entries move when the vector grows or is erased from.
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back({std::thread([run = std::move(run), done] {
                            run();
                            felt::releaseImageThreadResources();
                            *done = true;
                        }),
                        done});
    return true;
}

void DesktopHost::showColorPicker(bool isCard, felt::Color3B colour) {
    if (!chooser_->canChooseColour()) {
        felt::log::warning(kLogTag, "no colour chooser (no display or no zenity)");
        return;
    }
    startChooserJob([this, isCard, colour] {
        // Cancelled: no answer, as the phone's picker.
        if (const std::optional<felt::Color3B> chosen = chooser_->chooseColour(isCard, colour))
            platform::HostCallbacks::selectedColor(isCard, chosen->r, chosen->g, chosen->b);
    });
}

void DesktopHost::pickGallery(bool isCard) {
    if (!chooser_->canChooseFile()) {
        felt::log::warning(kLogTag, "no file chooser (no display or no zenity)");
        return;
    }
    // Read here on the game thread; the worker uses its own copy.
    const std::string directory = felt::FileService::shared().getWritablePath();
    startChooserJob([this, isCard, directory] {
        const std::optional<std::string> file = chooser_->chooseImageFile(isCard);
        if (!file) return;
        const PreparedPhoto photo = PhotoPreparer::prepare(*file, isCard, directory, options_.limits);
        if (!photo.ok()) {
            platform::HostCallbacks::pickGalleryError(true, photo.outOfMemory());
            return;
        }
        // The keys are in the store before the answer is taken (the queue keeps the order).
        felt::Director::post(
            [photo, isCard] { PhotoPreparer::store(photo, isCard, felt::KeyValueStore::shared()); });
        platform::HostCallbacks::pickGalleryEnd(isCard);
    });
}

void DesktopHost::joinWorkers() {
    std::vector<Worker> workers;
    {
        // The list is taken under the lock but joined outside it, so the mutex is not held during
        // a long wait. A second call finds an empty list.
        std::lock_guard<std::mutex> lock(workersMutex_);
        workers.swap(workers_);
    }
    for (Worker& worker : workers) worker.thread.join();
}

void DesktopHost::waitForWorkers() {
    joinWorkers();
    std::unique_lock<std::mutex> lock(openers_->mutex);
    // The count is rechecked at each wake: with two pages open, the first to finish leaves 1 and
    // the wait goes on until 0.
    openers_->idle.wait(lock, [this] { return openers_->running == 0; });
}

}  // namespace desktop
