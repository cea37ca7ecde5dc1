// The atlas reader: an atlas file next to its texture is loaded, every frame it adds lies inside the
// texture and makes a sprite of its size, and removing the atlas takes back exactly its frames.
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "felt/io/Plist.h"
#include "felt/render/Texture.h"
#include "felt/scene/Sprite.h"
#include "felt/scene/SpriteFrameCache.h"

namespace {

// The folder of the atlas, holding the texture the game's card atlas names.
const std::string& atlasDir() {
    static const std::string dir = [] {
        const std::string d = fuzz::writableDir() + "atlas/";
        std::filesystem::create_directories(d);
        const std::string texture = felt::FileService::shared().fullPathForAsset("cards/Card01.png");
        std::error_code ec;
        std::filesystem::copy_file(texture, d + "Card01.png", std::filesystem::copy_options::overwrite_existing, ec);
        FUZZ_CHECK(!ec);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = atlasDir() + "atlas.plist";
    fuzz::writeFile(path, fuzz::text(data, size));
    felt::SpriteFrameCache& cache = felt::SpriteFrameCache::shared();
    cache.removeAllSpriteFrames();
    felt::AutoreleasePool::shared().drain();
    // An atlas whose texture cannot be read still adds its frames, on a placeholder; they are
    // autoreleased, so the pool is drained before the early return too (the leak check at the end
    // of a run would otherwise count the last input's frames).
    if (!cache.addSpriteFramesWithFile(path)) {
        cache.removeAllSpriteFrames();
        felt::AutoreleasePool::shared().drain();
        return 0;
    }

    felt::VariantMap atlas;
    felt::plist::parse(fuzz::text(data, size), atlas);
    const felt::VariantMap& frames = atlas.at("frames").asValueMap();
    for (const auto& entry : frames) {
        felt::SpriteFrame* frame = cache.getSpriteFrame(entry.first);
        if (!frame) continue;
        const felt::Rect& r = frame->getRect();
        felt::Texture* texture = frame->getTexture();
        FUZZ_CHECK(texture != nullptr);
        FUZZ_CHECK(r.origin.x >= 0 && r.origin.y >= 0 && r.size.width > 0 && r.size.height > 0);
        FUZZ_CHECK(r.origin.x + r.size.width <= texture->getPixelsWide());
        FUZZ_CHECK(r.origin.y + r.size.height <= texture->getPixelsHigh());
        felt::Sprite* sprite = felt::Sprite::createWithSpriteFrameName(entry.first);
        FUZZ_CHECK(sprite != nullptr);
        FUZZ_CHECK(sprite->getContentSize().width == r.size.width);
    }
    cache.removeSpriteFramesFromFile(path);
    for (const auto& entry : frames) FUZZ_CHECK(cache.getSpriteFrame(entry.first) == nullptr);
    felt::AutoreleasePool::shared().drain();
    return 0;
}
