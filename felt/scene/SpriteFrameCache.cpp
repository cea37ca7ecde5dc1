#include "felt/scene/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>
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

namespace {

bool hasFramesAndTexture(const VariantMap& atlas) {
    auto framesIt = atlas.find("frames");
    auto metaIt = atlas.find("metadata");
    if (framesIt == atlas.end() || metaIt == atlas.end() || framesIt->second.getType() != Variant::Type::MAP ||
        metaIt->second.getType() != Variant::Type::MAP)
        return false;
    const VariantMap& meta = metaIt->second.asValueMap();
    auto textureIt = meta.find("texture");
    return textureIt != meta.end() && !textureIt->second.asString().empty();
}

int scaleOf(const VariantMap& meta) {
    auto it = meta.find("scale");
    return it == meta.end() ? 1 : it->second.asInt();
}

}  // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile) {
    TextureCache& textures = TextureCache::shared();
    textures.followView();
    const std::string path = TextureCache::resolvePath(plistFile);  // the 1x atlas stands for all
    // The atlas of the art scale when it is whole, else the 1x one.
    VariantMap atlas;
    std::string atlasPath = path;
    if (const int artScale = textures.getArtScale(); artScale > 1) {
        const std::string scaled = TextureCache::scaledFile(path, artScale);
        std::error_code ec;
        if (std::filesystem::is_regular_file(scaled, ec)) {
            VariantMap candidate = plist::readFile(scaled);
            if (hasFramesAndTexture(candidate) && scaleOf(candidate["metadata"].asValueMap()) == artScale) {
                atlas = std::move(candidate);
                atlasPath = scaled;
            } else {
                log::cannotLoad(scaled, "not an atlas of scale " + std::to_string(artScale) + "; the 1x atlas is read");
            }
        }
    }
    if (atlasPath == path) atlas = plist::readFile(path);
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
    const int scale = scaleOf(meta);
    if (scale < 1) {
        log::cannotLoad(atlasPath, "an atlas of scale " + std::to_string(scale));
        return false;
    }

    // Frames with whole, non-negative rectangles, in points; whether they fit the texture is checked
    // below.
    struct Entry {
        std::string name;
        Rect rect;
    };
    std::vector<Entry> entries;
    float usedW = 0, usedH = 0;  // the points the frames cover, from the top left
    const float perPoint = float(scale);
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
        const Rect rect(float(x) / perPoint, float(y) / perPoint, float(w) / perPoint, float(h) / perPoint);
        entries.push_back({name, rect});
        usedW = std::max(usedW, rect.getMaxX());
        usedH = std::max(usedH, rect.getMaxY());
    }

    // Under its 1x name, so that the texture follows the art scale.
    const std::string texturePath = TextureCache::unscaledFile(
        (std::filesystem::path(atlasPath).parent_path() / textureIt->second.asString()).string());
    Texture* texture = textures.addImage(texturePath);  // says so when it cannot
    const bool textureRead = texture != nullptr;
    if (!textureRead) {
        // The atlas's own size, else what its frames cover; frames beyond the cap are skipped.
        auto side = [&](const char* key, float used) {
            auto it = meta.find(key);
            const std::int64_t given = it == meta.end() ? 0 : it->second.asInt() / scale;
            return static_cast<int>(std::clamp<std::int64_t>(given > 0 ? given : std::int64_t(std::ceil(used)), 1,
                                                             Texture::kMaxPlaceholderSide));
        };
        texture = Texture::createPlaceholder(side("width", usedW), side("height", usedH));
    }

    removeSpriteFramesFromFile(path);
    auto& added = framesOfFile_[path];
    const Size points = texture->getContentSize();
    // Outlines of the first frames on a placeholder, so each card shows as a card of its own.
    constexpr std::size_t kOutlinedFrames = 256;
    constexpr Color4B kOutline{230, 230, 230, 255};
    for (const Entry& e : entries) {
        if (e.rect.getMaxX() > points.width || e.rect.getMaxY() > points.height) continue;
        if (!textureRead && added.size() < kOutlinedFrames) {
            // The placeholder has one pixel per point.
            Image& pixels = texture->editImage();
            const int x0 = int(e.rect.getMinX()), y0 = int(e.rect.getMinY());
            const int x1 = int(std::ceil(e.rect.getMaxX())), y1 = int(std::ceil(e.rect.getMaxY()));
            for (int i = 0; i < 2; ++i) {
                for (int x = x0; x < x1; ++x) {
                    pixels.setPixel(x, y0 + i, kOutline);
                    pixels.setPixel(x, y1 - 1 - i, kOutline);
                }
                for (int y = y0; y < y1; ++y) {
                    pixels.setPixel(x0 + i, y, kOutline);
                    pixels.setPixel(x1 - 1 - i, y, kOutline);
                }
            }
        }
        if (SpriteFrame* frame = SpriteFrame::create(texture, e.rect)) {
            frames_[e.name] = frame;
            added.emplace_back(e.name, frame);
        }
    }
    return textureRead;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistFile) {
    auto it = framesOfFile_.find(TextureCache::resolvePath(plistFile));
    if (it == framesOfFile_.end()) return;
    RefPtr<Texture> texture;  // of the atlas's frames still known (one texture for them all)
    for (const auto& [name, frame] : it->second) {
        auto known = frames_.find(name);
        if (known == frames_.end() || known->second.get() != frame) continue;
        if (!texture) texture = known->second->getTexture();
        frames_.erase(known);
    }
    framesOfFile_.erase(it);
    // The atlas is done with: its device copy goes now rather than after its sprites changed to
    // other frames, so that an atlas of 2x art is not held twice while another loads.
    if (texture) texture->releaseDeviceCopy();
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
