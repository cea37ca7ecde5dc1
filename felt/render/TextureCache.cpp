#include "felt/render/TextureCache.h"

#include <algorithm>
#include <filesystem>

#include "felt/backend/ImageFile.h"
#include "felt/base/Log.h"
#include "felt/io/FileService.h"

namespace felt {

TextureCache& TextureCache::shared() {
    static TextureCache cache;
    return cache;
}

std::string TextureCache::resolvePath(const std::string& path) {
    return FileService::shared().fullPathForAsset(path);
}

Texture* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    const std::string full = resolvePath(path);
    auto it = textures_.find(full);
    if (it != textures_.end()) return it->second.get();
    // The file's checks here, its decoding on a worker: the scene asks for the images of a frame one
    // after another, and they decode side by side until the frame draws them.
    std::string why;
    const std::optional<ImageSize> size = decodeAhead(full, &why);
    Texture* texture = size ? Texture::createWithFileLater(static_cast<int>(size->width),
                                                           static_cast<int>(size->height), full)
                            : nullptr;
    if (!texture) {
        if (size) forgetDecodedAhead(full);
        std::error_code ec;
        log::cannotLoad(full, std::filesystem::exists(full, ec) ? why : "no such file");
        return nullptr;
    }
    textures_[full] = texture;
    return texture;
}

bool TextureCache::reloadTexture(const std::string& path) {
    const std::string full = resolvePath(path);
    auto it = textures_.find(full);
    if (it == textures_.end()) return addImage(path) != nullptr;
    forgetDecodedAhead(full);  // what was started holds the old pixels
    std::optional<Image> image = loadImageFile(full);
    if (!image || image->empty()) return false;
    it->second->setImageFromFile(std::move(*image));
    return true;
}

void TextureCache::removeTexture(const std::string& path) {
    removeTexture(getTextureForKey(path));
}

void TextureCache::removeTexture(Texture* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
            // A texture that never needed its pixels leaves its decoding behind; a sprite that
            // still holds it reads the file when it does.
            forgetDecodedAhead(it->first);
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
    for (const auto& [path, texture] : textures_) forgetDecodedAhead(path);
    textures_.clear();
    placeholders_.clear();
}

Texture* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(resolvePath(path));
    return it == textures_.end() ? nullptr : it->second.get();
}

}  // namespace felt
