// The saved game as the game reads it at start: the file is checked and, when the check passes, a
// headless game scene restores it. Whatever passes must restore (never a silent new deal), and from
// the restored table on, every state the player reaches saves a file that passes the check again.
#include <cstdint>
#include <functional>
#include <string>

#include "FuzzSupport.h"
#include "SceneDriver.h"
#include "felt/io/Plist.h"
#include "scene/SavedGame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::clearWritableDir();
    const std::string_view bytes = fuzz::text(data, size);
    felt::VariantMap map;
    felt::plist::parse(bytes, map);
    std::string reason;
    if (!SavedGame::isValid(map, &reason)) {
        FUZZ_CHECK(!reason.empty());
        return 0;  // the scene would deal a new game without applying anything of the file
    }

    fuzz::writeFile(MainScene::savedGamePath(), bytes);
    auto& files = felt::FileService::shared();
    {
        fuzz::SceneDriver driver(std::nullopt);
        MainScene* game = driver.game();
        const auto cleared = map.find("cleared");
        const bool won = cleared != map.end() && cleared->second.asBool();
        // The game stays on disk until it is won or replaced.
        FUZZ_CHECK(files.isFileExist(MainScene::savedGamePath()) == !won);

        // Restored, not dealt afresh.
        FUZZ_CHECK(game->getMoveStatus() != MOVE_STATUS::NONE);
        FUZZ_CHECK(game->getTime() == map.at("time").asFloat());
        if (won) {
            FUZZ_CHECK(game->getMoveStatus() == MOVE_STATUS::CLEAR);
            driver.frames(120);  // the clear display runs on a restored win too
        } else {
            FUZZ_CHECK(game->historyRef().size() == map.at("h").asValueVector().size());
        }

        const auto saveAndCheck = [&](MainScene* scene) {
            scene->saveCardsInfo();
            if (scene->getMoveStatus() == MOVE_STATUS::CLEAR) return;  // a won game is not saved
            const felt::VariantMap saved = files.readVariantMap(MainScene::savedGamePath());
            std::string why;
            if (!SavedGame::isValid(saved, &why)) {
                std::fprintf(stderr, "the game saved a file its own check refuses: %s\n", why.c_str());
                FUZZ_CHECK(false);
            }
            files.removeFile(MainScene::savedGamePath());
        };
        if (!won) saveAndCheck(game);
        driver.play(std::hash<std::string_view>{}(bytes), 8, saveAndCheck);
    }
    return 0;
}
