// The shared cache of textures loaded from files, keyed by the resolved path. Asset names are
// resolved against the assets root; absolute paths stand as they are.
//
// Ownership: the cache holds one reference to each texture it loaded; sprites retain the textures
// they draw, so removing a texture from the cache never pulls it from under a sprite.
#pragma once

#include <map>
#include <string>
#include <unordered_map>

#include "felt/base/Ref.h"
#include "felt/render/Texture.h"

namespace felt {

class TextureCache {
public:
    static TextureCache& shared();

    // The texture of the image file, loaded on first use; nullptr when it cannot be read (said
    // once on stderr, with the reason): missing, not an image, its header damaged, cut short, or too
    // large (loadImageFile's pixel bound, checked from the header before decoding). Its pixels
    // decode on a worker meanwhile (decodeAhead) and are taken when first needed; pixels found
    // damaged then are said on stderr and show as transparent.
    Texture* addImage(const std::string& path);
    // The shared placeholder texture of that pixel size (Texture::createPlaceholder), made on
    // first use; what shows an image or an atlas frame that could not be loaded draws it.
    Texture* placeholder(int width = kPlaceholderSide, int height = kPlaceholderSide);
    // Pixels, the side of a placeholder when nothing tells the size the image should have had.
    static constexpr int kPlaceholderSide = 32;
    // Re-reads a cached file whose content changed under the same path; sprites using the texture
    // see the new pixels. Loads it when it is not cached yet. False when the file cannot be read
    // (the old pixels stay).
    bool reloadTexture(const std::string& path);
    // Forgets the texture (sprites that use it keep it alive).
    void removeTexture(const std::string& path);
    void removeTexture(Texture* texture);
    void removeAllTextures();
    // The cached texture or nullptr, without loading.
    Texture* getTextureForKey(const std::string& path) const;

    // The full path a name resolves to (the cache key).
    static std::string resolvePath(const std::string& path);

private:
    TextureCache() = default;
    std::unordered_map<std::string, RefPtr<Texture>> textures_;
    std::map<std::pair<int, int>, RefPtr<Texture>> placeholders_;  // by clamped width, height
};

}  // namespace felt
