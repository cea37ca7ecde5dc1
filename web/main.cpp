// tavolin8 in a web page: the launcher of the browser build. The data folder is /data (kept in
// IndexedDB, web/pre.js), the assets are /assets (the .data file the page loads), the language is
// the browser's (LANG, which Emscripten sets from navigator.language) unless the address says
// ?lang=ja or ?lang=en, and ?deal-code=CODE starts with that deal as --deal-code does. The host is
// the page (web/WebHost.h); the frame loop is the browser's (felt/backend/web/BrowserLoop.h).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <emscripten.h>

#include "app/GameApp.h"
#include "app/HostCallbacks.h"
#include "felt/action/ActionManager.h"
#include "felt/core/Director.h"
#include "felt/backend/web/BrowserLoop.h"
#include "felt/core/Application.h"
#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "scene/MainScene.h"
#include "solver/WinnabilityWatcher.h"
#include "store/DealCode.h"
#include "web/WebHost.h"

// The page's side (web/library.js): the value of a query parameter of the address in memory the caller
// frees, or null.
extern "C" char* tavolin8_web_query(const char* name);

namespace {

// The value of `name` in the page address's query, or empty.
std::string queryValue(const char* name) {
    char* value = tavolin8_web_query(name);
    if (!value) return {};
    std::string text(value);
    std::free(value);
    return text;
}

}  // namespace

// For the page's tests: 1 when the game waits for the player (no card moves, no action runs, no
// search is under way), as the automation driver's "idle"; the clock ticking on does not count.
extern "C" EMSCRIPTEN_KEEPALIVE int tavolin8_web_idle() {
    felt::Director* director = felt::Director::peekInstance();
    if (!director) return 0;
    if (!director->isAnimating()) return 1;
    if (director->getActionManager()->getNumberOfActiveActions() > 0) return 0;
    const MainScene* game = MainScene::running();
    if (!game) return 1;
    if (const solver::WinnabilityWatcher* watcher = game->getWinnabilityWatcher(); watcher && watcher->isBusy())
        return 0;
    return !game->getAnimationCard() && !game->isMoveAnimating();
}

int main() {
    // The canvas is drawn with WebGL, at the device's pixel ratio. (The desktop's rule, software
    // drawing where the machine has no GPU device node, means nothing in a browser.)
    setenv("SDL_RENDER_DRIVER", "opengles2", 0);
    auto& files = felt::FileService::shared();
    files.setWritablePath("/data/");
    files.setAssetsRoot("/assets/");
    felt::KeyValueStore::shared().reload();
    const std::string language = queryValue("lang");
    if (language == "ja") felt::Application::setLanguageOverride(felt::Language::JAPANESE);
    if (language == "en") felt::Application::setLanguageOverride(felt::Language::ENGLISH);

    web::WebHost::install();
    GameApp* app = startGameApp();
    if (const std::string code = queryValue("deal-code"); !code.empty()) {
        const DealCode::Decoded decoded = DealCode::decode(code);
        if (decoded.error == DealCode::Error::NONE) {
            // As --deal-code: the first game deals it as Retry would, in place of a saved game.
            const std::string saved = MainScene::savedGamePath();
            if (files.isFileExist(saved)) files.removeFile(saved);
            app->setFirstDeal(decoded.deal);
        } else {
            std::fprintf(stderr, "tavolin8: the deal code of the address: %s\n", DealCode::describe(decoded).c_str());
        }
    }
    return felt::web::runInBrowser(*app);
}
