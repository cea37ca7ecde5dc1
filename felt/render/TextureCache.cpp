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
    std::string why;
    std::optional<Image> image = loadImageFile(full, &why);
    Texture* texture = image ? Texture::createWithFileImage(std::move(*image), full) : nullptr;
    if (!texture) {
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
    std::optional<Image> image = loadImageFile(full);
    if (!image || image->empty()) return false;
    it->second->setImageFromFile(std::move(*image));
    return true;
}

void TextureCache::removeTexture(const std::string& path) {
    textures_.erase(resolvePath(path));
}

void TextureCache::removeTexture(Texture* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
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
    textures_.clear();
    placeholders_.clear();
}

Texture* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(resolvePath(path));
    return it == textures_.end() ? nullptr : it->second.get();
}

}  // namespace felt
