// The settings file as the game reads it: the key-value store loads whatever is on the disk (a damaged
// file is kept aside byte for byte), every setting reader answers, a game scene starts and plays with
// those settings, and a value set afterwards is on the disk.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "SceneDriver.h"
#include "felt/io/Plist.h"
#include "store/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::clearWritableDir();
    const std::string_view bytes = fuzz::text(data, size);
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    const std::string path = fuzz::writableDir() + "settings.plist";
    fuzz::writeFile(path, bytes);
    store.reload();

    felt::VariantMap read;
    const bool complete = felt::plist::parse(bytes, read);
    store.hasKey("");  // loads the file
    const auto aside = felt::FileService::readBytes(path + ".damaged", 1 << 20);
    FUZZ_CHECK(complete ? !aside : aside && *aside == bytes);

    for (bool isCard : {false, true}) {
        Settings::getBgType(isCard, &store);
        Settings::getBgColor(isCard, &store);
        for (bool small : {false, true}) {
            Settings::getPhotoBgFilePath(&store, isCard, small);
            Settings::getBgPresetFilePath(isCard, Settings::getBgType(isCard, &store), small);
        }
    }
    Settings::getCardBgFilePath(&store);
    Settings::getParticlePath(&store);

    {
        // A fixed deal: the same input plays the same game.
        fuzz::SceneDriver driver(fuzz::packDeal(), 240);
        driver.play(std::hash<std::string_view>{}(bytes), 6, [](MainScene*) {});
        driver.game()->saveCardsInfo();
    }

    FUZZ_CHECK(store.setInt("fuzzKey", 7));
    store.reload();
    FUZZ_CHECK(store.getInt("fuzzKey", 0) == 7);
    return 0;
}
