#include "felt/scene/SpriteFrameCache.h"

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
        log::warning("felt", "not an atlas: " + path);
        return false;
    }
    const VariantMap& meta = metaIt->second.asValueMap();
    auto textureIt = meta.find("texture");
    if (textureIt == meta.end() || textureIt->second.asString().empty()) {
        log::warning("felt", "atlas without a texture: " + path);
        return false;
    }
    const std::string texturePath =
        (std::filesystem::path(path).parent_path() / textureIt->second.asString()).string();
    Texture* texture = TextureCache::shared().addImage(texturePath);
    if (!texture) {
        log::warning("felt", "cannot load the atlas texture " + texturePath);
        return false;
    }
    removeSpriteFramesFromFile(path);
    auto& added = framesOfFile_[path];
    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());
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
        if (!ok || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > texW || y + h > texH) continue;
        if (SpriteFrame* frame = SpriteFrame::create(texture, Rect(float(x), float(y), float(w), float(h)))) {
            frames_[name] = frame;
            added.emplace_back(name, frame);
        }
    }
    return true;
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
