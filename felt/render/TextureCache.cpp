#include "felt/render/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "felt/backend/ImageFile.h"
#include "felt/backend/View.h"
#include "felt/base/Log.h"
#include "felt/core/Director.h"
#include "felt/io/FileService.h"
#include "felt/render/RenderDevice.h"

namespace felt {

namespace {

constexpr int kMaxArtScale = 3;

// The size the image file's header declares, reading no more than its first few kilobytes.
std::optional<ImageSize> headerSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string head(4096, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(std::size_t(in.gcount()));
    return pngOrJpegSize(head);
}

// Where the mark of a scale goes in `path`: before the extension of its last component.
std::size_t markPosition(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path.size();
    return dot;
}

}  // namespace

TextureCache& TextureCache::shared() {
    static TextureCache cache;
    return cache;
}

std::string TextureCache::resolvePath(const std::string& path) {
    return FileService::shared().fullPathForAsset(path);
}

std::string TextureCache::scaledFile(const std::string& path, int scale) {
    if (scale <= 1) return path;
    std::string out = path;
    return out.insert(markPosition(out), "@" + std::to_string(scale) + "x");
}

std::string TextureCache::unscaledFile(const std::string& path) {
    const std::size_t end = markPosition(path);
    // "@Nx" with one digit N of 2 ... 9 just before the extension.
    if (end < 3 || path[end - 1] != 'x' || path[end - 3] != '@' || path[end - 2] < '2' || path[end - 2] > '9')
        return path;
    return path.substr(0, end - 3) + path.substr(end);
}

int TextureCache::artScaleFor(float pixelScale) {
    constexpr float kSlack = 1.05f;
    for (int scale = 1; scale < kMaxArtScale; ++scale)
        if (pixelScale <= float(scale) * kSlack) return scale;
    return kMaxArtScale;
}

std::optional<TextureCache::Started> TextureCache::start(const std::string& full, std::string* why) const {
    if (artScale_ > 1) {
        const std::string file = scaledFile(full, artScale_);
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) {
            std::string scaledWhy;
            const std::optional<ImageSize> size = decodeAhead(file, &scaledWhy);
            if (size) {
                // The same points as the 1x image, or it would move everything drawn with it.
                const std::optional<ImageSize> base = headerSize(full);
                const auto s = std::uint32_t(artScale_);
                if (!base || (size->width == base->width * s && size->height == base->height * s))
                    return Started{int(size->width), int(size->height), file, artScale_};
                forgetDecodedAhead(file);
                scaledWhy = std::to_string(size->width) + " x " + std::to_string(size->height) + " pixels, not " +
                            std::to_string(s) + " times the " + std::to_string(base->width) + " x " +
                            std::to_string(base->height) + " of " + full;
            }
            log::cannotLoad(file, scaledWhy + "; the 1x image is shown");
        }
    }
    const std::optional<ImageSize> size = decodeAhead(full, why);
    if (!size) return std::nullopt;
    return Started{int(size->width), int(size->height), full, 1};
}

std::optional<TextureCache::Loaded> TextureCache::load(const std::string& full, std::string* why) const {
    if (artScale_ > 1) {
        const std::string file = scaledFile(full, artScale_);
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) {
            std::string scaledWhy;
            std::optional<Image> image = loadImageFile(file, &scaledWhy);
            if (image) {
                // The same points as the 1x image, or it would move everything drawn with it.
                const std::optional<ImageSize> base = headerSize(full);
                const auto s = std::uint32_t(artScale_);
                if (!base || (std::uint32_t(image->width) == base->width * s &&
                              std::uint32_t(image->height) == base->height * s))
                    return Loaded{std::move(*image), file, artScale_};
                scaledWhy = std::to_string(image->width) + " x " + std::to_string(image->height) + " pixels, not " +
                            std::to_string(s) + " times the " + std::to_string(base->width) + " x " +
                            std::to_string(base->height) + " of " + full;
            }
            log::cannotLoad(file, scaledWhy + "; the 1x image is shown");
        }
    }
    std::optional<Image> image = loadImageFile(full, why);
    if (!image) return std::nullopt;
    return Loaded{std::move(*image), full, 1};
}

Texture* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    followView();
    const std::string full = resolvePath(path);
    auto it = textures_.find(full);
    if (it != textures_.end()) {
        it->second.lastAsked = ++asked_;
        it->second.askedFrame = frameNow();
        return it->second.texture.get();
    }
    trimUnused();
    // The file's checks here, its decoding on a worker: the scene asks for the images of a frame one
    // after another, and they decode side by side until the frame draws them (the pixels are held
    // only from the texture's upload until the device has them).
    std::string why;
    const std::optional<Started> started = start(full, &why);
    Texture* texture = started ? Texture::createWithFileLater(started->width, started->height,
                                                              full, started->file, float(started->scale))
                               : nullptr;
    if (!texture) {
        if (started) forgetDecodedAhead(started->file);
        std::error_code ec;
        log::cannotLoad(full, std::filesystem::exists(full, ec) ? why : "no such file");
        return nullptr;
    }
    // The device's memory is made while the pixels decode (it is a good part of an upload's time).
    if (RenderDevice* device = RenderDevice::current()) texture->prepareHandle(*device);
    textures_[full] = {texture, ++asked_, frameNow()};
    return texture;
}

bool TextureCache::reloadTexture(const std::string& path) {
    const std::string full = resolvePath(path);
    auto it = textures_.find(full);
    if (it == textures_.end()) return addImage(path) != nullptr;
    forgetDecodedAhead(it->second.texture->getFile());  // what was started holds the old pixels
    std::optional<Loaded> loaded = load(full, nullptr);
    if (!loaded || loaded->image.empty()) return false;
    it->second.texture->setImageFromFile(std::move(loaded->image), loaded->file, float(loaded->scale));
    return true;
}

void TextureCache::setPixelScale(float pixelScale) {
    if (!(pixelScale > 0) || !std::isfinite(pixelScale)) return;
    pixelScale_ = pixelScale;
    const int scale = artScaleFor(pixelScale);
    if (scale == artScale_) return;
    artScale_ = scale;
    // What nobody shows is let go rather than read again; what is shown is read and handed to the
    // device at once, so that only one image's pixels are in memory at a time.
    RenderDevice* device = RenderDevice::current();
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.texture->getReferenceCount() == 1) {
            it = letGo(it);
            continue;
        }
        const std::string& full = it->first;
        Texture* texture = it->second.texture.get();
        ++it;
        // Nothing to read when the texture shows the file it would read (an image of one scale).
        std::error_code ec;
        const std::string scaled = scaledFile(full, artScale_);
        if ((artScale_ > 1 && std::filesystem::is_regular_file(scaled, ec) ? scaled : full) == texture->getFile())
            continue;
        std::optional<Loaded> loaded = load(full, nullptr);
        // Only art of the same points replaces what is shown (a 1x file changed on disk since does not).
        if (!loaded || loaded->image.width * texture->getScale() != texture->getPixelsWide() * loaded->scale ||
            loaded->image.height * texture->getScale() != texture->getPixelsHigh() * loaded->scale)
            continue;
        forgetDecodedAhead(texture->getFile());  // the other scale's pixels, should they never have been needed
        texture->setImageFromFile(std::move(loaded->image), loaded->file, float(loaded->scale));
        if (device) texture->handleFor(*device);
    }
}

void TextureCache::followView() {
    Director* director = Director::peekInstance();
    View* view = director ? director->getView() : nullptr;
    if (!view) return;
    const Size frame = view->getFrameSize();
    const Size design = director->getWinSize();
    if (frame.width <= 0 || frame.height <= 0 || design.width <= 0 || design.height <= 0) return;
    const float scale = std::min(frame.width / design.width, frame.height / design.height);
    if (scale != pixelScale_) setPixelScale(scale);
}

void TextureCache::trimUnused() {
    std::vector<std::pair<std::uint64_t, std::string>> unused;
    std::size_t bytes = 0;
    for (const auto& [full, entry] : textures_) {
        if (entry.texture->getReferenceCount() != 1) continue;
        unused.emplace_back(entry.lastAsked, full);
        bytes += std::size_t(entry.texture->getPixelsWide()) * std::size_t(entry.texture->getPixelsHigh()) * 4;
    }
    if (bytes <= kUnusedBytes) return;
    std::sort(unused.begin(), unused.end());
    for (const auto& [asked, full] : unused) {
        if (bytes <= kUnusedBytes) break;
        auto it = textures_.find(full);
        bytes -= std::size_t(it->second.texture->getPixelsWide()) * std::size_t(it->second.texture->getPixelsHigh()) * 4;
        letGo(it);
    }
}

std::uint64_t TextureCache::frameNow() {
    const Director* director = Director::peekInstance();
    return director ? director->getTotalFrames() : 0;
}

TextureCache::Textures::iterator TextureCache::letGo(Textures::iterator it) {
    // Whoever asked for it during this frame may still be about to retain it; one of an earlier
    // frame that nobody retained is nobody's. (Without a director every ask is of frame 0.)
    if (it->second.askedFrame == frameNow()) {
        it->second.texture->retain();
        it->second.texture->autorelease();
    } else {
        // Nobody holds it: a decoding it never needed goes too.
        forgetDecodedAhead(it->second.texture->getFile());
    }
    return textures_.erase(it);
}

void TextureCache::removeTexture(const std::string& path) {
    removeTexture(getTextureForKey(path));
}

void TextureCache::removeTexture(Texture* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.texture.get() == texture) {
            // A texture that never needed its pixels leaves its decoding behind; a sprite that
            // still holds it reads the file when it does.
            forgetDecodedAhead(it->second.texture->getFile());
            textures_.erase(it);
            return;
        }
    }
}

Texture* TextureCache::placeholder(int width, int height) {
    const auto key = std::make_pair(std::clamp(width, 1, Texture::kMaxPlaceholderSide),
                                    std::clamp(height, 1, Texture::kMaxPlaceholderSide));
    RefPtr<Texture>& slot = placeholders_[key];
    if (!slot) slot = Texture::createPlaceholder(key.first, key.second);
    return slot.get();
}

void TextureCache::removeAllTextures() {
    for (const auto& [path, entry] : textures_) forgetDecodedAhead(entry.texture->getFile());
    textures_.clear();
    placeholders_.clear();
}

Texture* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(resolvePath(path));
    return it == textures_.end() ? nullptr : it->second.texture.get();
}

}  // namespace felt
