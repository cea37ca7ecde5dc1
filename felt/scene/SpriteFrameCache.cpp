#include "felt/scene/SpriteFrameCache.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "felt/base/Log.h"
#include "felt/io/Plist.h"
#include "felt/render/Texture.h"
#include "felt/render/TextureCache.h"

namespace felt {

SpriteFrameCache& SpriteFrameCache::shared() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile) {
    const std::string path = TextureCache::resolvePath(plistFile);
    const VariantMap atlas = plist::readFile(path);
    auto framesIt = atlas.find("frames");
    auto metaIt = atlas.find("metadata");
    if (framesIt == atlas.end() || metaIt == atlas.end() ||
        framesIt->second.getType() != Variant::Type::MAP || metaIt->second.getType() != Variant::Type::MAP) {
        std::error_code ec;
        log::cannotLoad(path, std::filesystem::exists(path, ec) ? "not an atlas" : "no such file");
        return false;
    }
    const VariantMap& meta = metaIt->second.asValueMap();
    auto textureIt = meta.find("texture");
    if (textureIt == meta.end() || textureIt->second.asString().empty()) {
        log::cannotLoad(path, "an atlas without a texture");
        return false;
    }

    // Frames with whole, non-negative rectangles; whether they fit the texture is checked below.
    struct Entry {
        std::string name;
        int x, y, w, h;
    };
    std::vector<Entry> entries;
    std::int64_t usedW = 0, usedH = 0;  // the pixels the frames cover, from the top left
    for (const auto& [name, value] : framesIt->second.asValueMap()) {
        if (value.getType() != Variant::Type::MAP) continue;
        const VariantMap& f = value.asValueMap();
        auto number = [&](const char* key, bool& ok) {
            auto it = f.find(key);
            if (it == f.end()) {
                ok = false;
                return 0;
            }
            return it->second.asInt();
        };
        bool ok = true;
        const int x = number("x", ok), y = number("y", ok), w = number("w", ok), h = number("h", ok);
        if (!ok || x < 0 || y < 0 || w <= 0 || h <= 0) continue;
        entries.push_back({name, x, y, w, h});
        usedW = std::max(usedW, std::int64_t(x) + w);
        usedH = std::max(usedH, std::int64_t(y) + h);
    }

    const std::string texturePath =
        (std::filesystem::path(path).parent_path() / textureIt->second.asString()).string();
    Texture* texture = TextureCache::shared().addImage(texturePath);  // says so when it cannot
    const bool textureRead = texture != nullptr;
    if (!textureRead) {
        // The atlas's own size, else what its frames cover; frames beyond the cap are skipped.
        auto side = [&](const char* key, std::int64_t used) {
            auto it = meta.find(key);
            const std::int64_t given = it == meta.end() ? 0 : it->second.asInt();
            return static_cast<int>(
                std::clamp<std::int64_t>(given > 0 ? given : used, 1, Texture::kMaxPlaceholderSide));
        };
        texture = Texture::createPlaceholder(side("width", usedW), side("height", usedH));
    }

    removeSpriteFramesFromFile(path);
    auto& added = framesOfFile_[path];
    const std::int64_t texW = texture->getPixelsWide();
    const std::int64_t texH = texture->getPixelsHigh();
    // Outlines of the first frames on a placeholder, so each card shows as a card of its own.
    constexpr std::size_t kOutlinedFrames = 256;
    constexpr Color4B kOutline{230, 230, 230, 255};
    for (const Entry& e : entries) {
        if (std::int64_t(e.x) + e.w > texW || std::int64_t(e.y) + e.h > texH) continue;
        if (!textureRead && added.size() < kOutlinedFrames) {
            Image& pixels = texture->editImage();
            for (int i = 0; i < 2; ++i) {
                for (int x = e.x; x < e.x + e.w; ++x) {
                    pixels.setPixel(x, e.y + i, kOutline);
                    pixels.setPixel(x, e.y + e.h - 1 - i, kOutline);
                }
                for (int y = e.y; y < e.y + e.h; ++y) {
                    pixels.setPixel(e.x + i, y, kOutline);
                    pixels.setPixel(e.x + e.w - 1 - i, y, kOutline);
                }
            }
        }
        if (SpriteFrame* frame =
                SpriteFrame::create(texture, Rect(float(e.x), float(e.y), float(e.w), float(e.h)))) {
            frames_[e.name] = frame;
            added.emplace_back(e.name, frame);
        }
    }
    return textureRead;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistFile) {
    auto it = framesOfFile_.find(TextureCache::resolvePath(plistFile));
    if (it == framesOfFile_.end()) return;
    for (const auto& [name, frame] : it->second) {
        auto known = frames_.find(name);
        if (known != frames_.end() && known->second.get() == frame) frames_.erase(known);
    }
    framesOfFile_.erase(it);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) frames_[name] = frame;
}

void SpriteFrameCache::removeAllSpriteFrames() {
    frames_.clear();
    framesOfFile_.clear();
}

SpriteFrame* SpriteFrameCache::getSpriteFrame(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

}  // namespace felt
