// tavolin8: the desktop launcher. Reads the command line, prepares the engine's services (data and
// assets directories, language, log), takes the data folder (one game per folder) and runs the game in
// a window or headless. The table keeps its shape in any window (centred at one scale, the
// background in the margins), and a played window opens where the last one closed
// (WindowGeometryFile). Termination signals end it with a save (felt::TerminationSignals).
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "desktop/DataFolderLock.h"
#include "desktop/LaunchOptions.h"
#include "desktop/WindowGeometryFile.h"
#include "desktop/host/DesktopHost.h"
#include "desktop/host/InstallDirs.h"
#include "desktop/automation/Automation.h"
#include "desktop/automation/TerminalText.h"
#include "store/DealCode.h"
#include "felt/backend/View.h"
#include "felt/base/Log.h"
#include "felt/core/Application.h"
#include "felt/core/Director.h"
#include "felt/core/TerminationSignals.h"
#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"

namespace {

// Everything after the command line; answers the exit status.
int play(const desktop::LaunchOptions& options) {
    felt::log::setVerbose(options.verbose);
    // A desktop window may have any shape: the table is never stretched.
    felt::Director::setDefaultResolutionPolicy(felt::ResolutionPolicy::SHOW_ALL);
    // A headless run is for tests and scripts: it never opens a sound device.
    if (options.headless) setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto& files = felt::FileService::shared();
    if (!options.dataDir.empty()) files.setWritablePath(options.dataDir);
    if (!options.assetsDir.empty()) {
        files.setAssetsRoot(options.assetsDir);
    } else if (!std::getenv("TAVOLIN8_ASSETS")) {
        // An installed game (a package unpacked anywhere) reads the assets that lie beside it.
        if (const std::string installed = desktop::installedAssetsDir(); !installed.empty())
            files.setAssetsRoot(installed);
    }
    felt::log::debug("tavolin8", "assets: " + files.getAssetsRoot());
    // Without any assets the game would open as an empty black window: say where they come from.
    if (const std::string problem = desktop::assetsRootProblem(files.getAssetsRoot()); !problem.empty()) {
        std::fprintf(stderr, "%s\n", desktop::noAssetsMessage(files.getAssetsRoot(), problem).c_str());
        return 1;
    }
    // One game per data folder, before anything in it is read.
    if (desktop::DataFolderLock::acquire(files.getWritablePath()) == desktop::DataFolderLock::Result::BUSY) {
        std::fprintf(stderr, "tavolin8: %s\n", desktop::DataFolderLock::busyMessage(files.getWritablePath()).c_str());
        return 1;
    }
    // A window nobody can see would hold the game where no one can play or close it.
    if (!options.headless) {
        if (const std::string problem = felt::View::windowProblem(); !problem.empty()) {
            felt::log::debug("felt", problem);
            std::fputs("tavolin8: no display; use --headless\n", stderr);
            return 1;
        }
    }
    felt::KeyValueStore::shared().reload();
    if (options.language == "ja") felt::Application::setLanguageOverride(felt::Language::JAPANESE);
    if (options.language == "en") felt::Application::setLanguageOverride(felt::Language::ENGLISH);

    // The host of the game's requests; --pick-file and --pick-colour stand in for its choosers.
    // Scripted and headless runs take the answers in step with their frames.
    const auto host = desktop::DesktopHost::install(options.pickFile, options.pickColour,
                                                    options.headless || !options.script.empty());
    if (!options.script.empty()) {
        automation::ScriptOptions script;
        script.script = options.script;
        script.deal = options.deal;
        script.record = options.record;
        if (!options.dealCode.empty()) script.dealCards = DealCode::decode(options.dealCode).deal;
        script.headless = options.headless;
        script.daily = options.daily;
        script.keepHost = options.pickFile || options.pickColour;
        return automation::runScript(script);
    }
    // --deal and --record of a game a person plays.
    automation::PlayHooks hooks;
    if (std::string error; !hooks.prepare(options.deal, options.record, error)) {
        std::fprintf(stderr, "tavolin8: %s\n", error.c_str());
        return 2;
    }

    // The window of a game played comes back as it was left (a scripted one opens at its default).
    const std::string geometryFile = desktop::WindowGeometryFile::path(files.getWritablePath());
    const std::optional<felt::WindowGeometry> lastGeometry =
        options.headless ? std::nullopt : desktop::WindowGeometryFile::read(geometryFile);
    felt::View::setStartGeometry(lastGeometry);

    GameApp* app = startGameApp();
    felt::RunOptions run;
    run.headless = options.headless;
    run.frames = options.frames;
    run.screenshot = options.screenshot;
    hooks.apply(*app, run);
    // --deal-code (checked with the command line): the first game deals it as Retry would.
    if (!options.dealCode.empty()) {
        automation::giveWayToDeal();
        app->setFirstDeal(DealCode::decode(options.dealCode).deal);
    }
    // --daily: today's deal of the day, in place of a saved game as a deal code.
    if (options.daily) {
        automation::giveWayToDeal();
        app->setFirstDaily(true);
    }
    int code = app->run(run);
    destroyGameApp();
    if (const std::optional<felt::WindowGeometry> closed = felt::View::closedWindowGeometry();
        closed && closed != lastGeometry)
        desktop::WindowGeometryFile::write(geometryFile, *closed);
    if (!hooks.finish()) {
        std::fprintf(stderr, "tavolin8: %s: the recording could not be written in full\n",
                     automation::printable(options.record).c_str());
        if (code == 0) code = 1;
    }
    felt::Director::destroyInstance();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any other thread starts: every thread inherits the block of the termination signals,
    // which end the game with a save (TerminationSignals).
    felt::TerminationSignals::install();
    const auto parsed = desktop::parseLaunchOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tavolin8: %s\n", parsed.error.c_str());
        return 2;
    }
    const desktop::LaunchOptions& options = parsed.options;
    if (options.help) {
        std::fputs(desktop::usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("tavolin8 " TAVOLIN8_VERSION);
        return 0;
    }

    return felt::TerminationSignals::exitCode(play(options));
}
