// The shared cache of textures loaded from files, keyed by the resolved path. Asset names are
// resolved against the assets root; absolute paths stand as they are.
//
// Art scales: an image "dir/name.png" may have files drawn at 2 and 3 pixels per point beside it
// ("dir/name@2x.png", "dir/name@3x.png", exactly 2 and 3 times its pixels). The cache loads the one
// of its art scale, chosen from the view's pixel scale, and falls back to the 1x file when that one
// is missing, damaged or of the wrong size (a damaged one is said once on stderr). Whatever file a
// texture shows, its content size in points is the 1x image's, and its path is the 1x name. When the
// art scale changes (the window was resized), every cached texture reads the art of the new scale
// into the same texture object, so sprites keep showing it at their sizes; only one scale is held.
//
// Textures nobody else holds any more (the cache's reference is the last) are kept for a later use
// up to kUnusedBytes of pixels; past that the least recently asked for are let go as new ones load
// (one asked for in this frame at its end, so that the pointer handed out stays good until then).
//
// Ownership: the cache holds one reference to each texture it loaded; sprites retain the textures
// they draw, so removing a texture from the cache never pulls it from under a sprite. Game thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "felt/base/Ref.h"
#include "felt/render/Texture.h"

namespace felt {

class TextureCache {
public:
    static TextureCache& shared();

    // The texture of the image file, loaded on first use at the art scale; nullptr when it cannot be
    // read (said once on stderr, with the reason): missing, not an image, its header damaged, cut
    // short, or too large (loadImageFile's pixel bound, checked from the header before decoding).
    // Its pixels decode on a worker meanwhile (decodeAhead) and are taken when first needed; pixels
    // found damaged then are said on stderr and show as transparent.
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
    // Pixels of unused textures kept for a later use.
    static constexpr std::size_t kUnusedBytes = 4u << 20;

    // The full path a name resolves to (the cache key).
    static std::string resolvePath(const std::string& path);

    // --- art scale ------------------------------------------------------------------------------
    // The art drawn for a view of `pixelScale` pixels per point: 1, 2 or 3, the smallest that is at
    // least the pixel scale within 5 % (so a window a hair larger than 640 x 960 draws the 1x art a
    // hair larger), and 3 above that.
    static int artScaleFor(float pixelScale);
    // The art scale in use, and the pixel scale it was chosen for (1 until a view says otherwise).
    int getArtScale() const { return artScale_; }
    float getPixelScale() const { return pixelScale_; }
    // Chooses the art for a view of `pixelScale` pixels per point; a change of art scale reads every
    // cached texture's art of the new scale into it.
    void setPixelScale(float pixelScale);
    // setPixelScale with the running director's view: the smaller of its drawable pixels per design
    // point across and down. Nothing changes without a view. Cheap when nothing changed; the
    // renderer calls it as it begins, loading calls it first.
    void followView();
    // `path` with the mark of art scale `scale` before its extension ("a/b.png", 2 -> "a/b@2x.png").
    static std::string scaledFile(const std::string& path, int scale);
    // `path` without such a mark ("a/b@2x.png" -> "a/b.png"); other paths stay.
    static std::string unscaledFile(const std::string& path);

private:
    TextureCache() = default;

    struct Entry {
        RefPtr<Texture> texture;
        std::uint64_t lastAsked = 0;  // the count of asks when it was last asked for
        std::uint64_t askedFrame = 0;  // the director's frame then
    };
    struct Loaded {
        Image image;
        std::string file;
        int scale = 1;
    };
    // The pixels of `full` at the art scale, or of its 1x file; nothing when neither can be read
    // (`why` says why the 1x file could not).
    std::optional<Loaded> load(const std::string& full, std::string* why) const;
    struct Started {
        int width = 0, height = 0;  // pixels
        std::string file;
        int scale = 1;
    };
    // The same, its decoding started on a worker (decodeAhead) after the checks before decoding:
    // the file chosen and the size its header declares.
    std::optional<Started> start(const std::string& full, std::string* why) const;
    using Textures = std::unordered_map<std::string, Entry>;
    // Lets go of unused textures beyond kUnusedBytes, least recently asked for first.
    void trimUnused();
    // Forgets an unused texture: at once, or at the end of the frame when it was asked for in it.
    Textures::iterator letGo(Textures::iterator it);
    // The running director's frame count (0 without a director).
    static std::uint64_t frameNow();

    Textures textures_;
    std::map<std::pair<int, int>, RefPtr<Texture>> placeholders_;  // by clamped width, height
    std::uint64_t asked_ = 0;
    float pixelScale_ = 1;
    int artScale_ = 1;
};

}  // namespace felt
