/*
 * Turns codepoints into rectangles on shared page textures. Two static maps hold the fonts: one
 * owns those opened through get, the other only watches those made by forScale, so the callers'
 * pointers decide how long these live. A glyph lookup tries the map first, then rasterises, finds
 * room on the last page's current shelf, copies the alpha into that page's coverage and tells the
 * texture that its source changed. The texture calls back later for pixels, built from the same
 * coverage.
 */
#include "felt/render/Font.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "felt/backend/FontFace.h"
#include "felt/base/Log.h"
#include "felt/render/Texture.h"
#include "felt/render/TextureCache.h"

namespace felt {

namespace {
constexpr int kPageSize = 512;  // pixels; a page holds a few hundred glyphs of a label's size
// A font's first page: most fonts of a game (one per size used) draw a few dozen glyphs, which fit
// here; a 512 page for each was 2 MB apiece (its pixels and the device's copy).
constexpr int kFirstPageSize = 256;
constexpr int kPadding = 1;  // between glyphs, so sampling never bleeds into a neighbour

using FontMap = std::map<std::pair<std::string, int>, std::shared_ptr<Font>>;

FontMap& fonts() {
    static FontMap cache;
    return cache;
}

// Fonts opened for a pixel scale other than 1, while some label draws with them.
std::map<std::pair<std::string, int>, std::weak_ptr<Font>>& scaledFonts() {
    static std::map<std::pair<std::string, int>, std::weak_ptr<Font>> cache;
    return cache;
}
}  // namespace

std::shared_ptr<Font> Font::open(const std::string& path, int pixelSize) {
    std::unique_ptr<FontFace> face = FontFace::open(path, pixelSize);
    if (!face) {
        std::error_code ec;
        log::cannotLoad(path, std::filesystem::exists(path, ec) ? "not a font" : "no such file");
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<Font>(new Font(std::move(face), pixelSize));
}

// A failed open stores nothing, so a later call tries the file again. The map keeps ownership of
// the returned pointer.
Font* Font::get(const std::string& file, int pixelSize) {
    if (file.empty() || pixelSize <= 0) return nullptr;
    const std::string path = TextureCache::resolvePath(file);
    auto key = std::make_pair(path, pixelSize);
    auto& cache = fonts();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    std::shared_ptr<Font> font = open(path, pixelSize);
    if (!font) return nullptr;
    return cache.emplace(key, std::move(font)).first->second.get();
}

std::shared_ptr<Font> Font::forScale(const std::string& file, int pixelSize, float scale) {
    // Written as a negation so that a NaN scale is refused too.
    if (file.empty() || pixelSize <= 0 || !(scale > 0)) return nullptr;
    const std::string path = TextureCache::resolvePath(file);
    // Size 15 at scale 1.5 gives 22.5, which rounds to 23; tiny scales stop at 1 pixel.
    const int size = std::max(1, static_cast<int>(std::lround(float(pixelSize) * scale)));
    auto key = std::make_pair(path, size);
    // A design font that already has the scaled size serves as it is: 24 at scale 2 shares the
    // font of 48.
    if (auto it = fonts().find(key); it != fonts().end()) return it->second;
    if (scale == 1) {
        if (!get(file, pixelSize)) return nullptr;
        return fonts().at(key);
    }
    auto& cache = scaledFonts();
    std::weak_ptr<Font>& slot = cache[key];
    if (std::shared_ptr<Font> font = slot.lock()) return font;
    // The sweep also removes the empty slot made just above, which leaves `slot` dangling; hence
    // the fresh lookup by key below, and no entry remains when opening fails.
    std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
    std::shared_ptr<Font> font = open(path, size);
    if (font) cache[key] = font;
    return font;
}

// Fonts that a caller still holds through a shared_ptr survive this, but are no longer found: the
// next request opens a second copy.
void Font::clearAll() {
    fonts().clear();
    scaledFonts().clear();
}

Font::Font(std::unique_ptr<FontFace> face, int pixelSize) : face_(std::move(face)), pixelSize_(pixelSize) {
    ascent_ = static_cast<float>(face_->ascent());
    descent_ = static_cast<float>(face_->descent());
    // Takes the larger value so that a line is never shorter than ascent plus descent.
    lineHeight_ = static_cast<float>(std::max(face_->lineSkip(), face_->ascent() + face_->descent()));
}

Font::~Font() = default;

Texture* Font::newPage() {
    const int side = pages_.empty() ? kFirstPageSize : kPageSize;
    Texture* page = Texture::createWithImage(Image(side, side));
    // Shared with the pixel source below, so glyphs added later appear the next time the texture
    // asks for its pixels.
    auto coverage = std::make_shared<std::vector<std::uint8_t>>(std::size_t(side) * side, 0);
    // Glyph pixels are white with their coverage as alpha; the rest of the page is transparent.
    page->setPixelSource([coverage, side] {
        Image image(side, side, Image::Uninitialized{});
        for (std::size_t i = 0; i < coverage->size(); ++i) {
            const std::uint8_t a = (*coverage)[i];
            const std::uint8_t white = a ? 255 : 0;
            std::uint8_t* p = &image.pixels[i * 4];
            p[0] = p[1] = p[2] = white;
            p[3] = a;
        }
        return image;
    });
    pages_.emplace_back(page);
    coverage_.push_back(std::move(coverage));
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    return page;
}

const Font::Glyph& Font::glyph(char32_t codepoint) {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end()) return it->second;
    FontFace::GlyphBitmap bitmap = face_->render(codepoint);
    Glyph glyph;
    glyph.left = static_cast<float>(bitmap.left);
    glyph.top = static_cast<float>(bitmap.top);
    glyph.advance = static_cast<float>(bitmap.advance);
    const int w = bitmap.image.width, h = bitmap.image.height;
    // A bitmap too large for even a full page gets no page, yet keeps its advance.
    if (!bitmap.image.empty() && w + kPadding <= kPageSize && h + kPadding <= kPageSize) {
        if (pages_.empty()) newPage();
        int side = pages_.back()->getPixelsWide();
        // On a 256 page with shelfX_ at 240, a glyph 20 wide needs 261 and wraps; a shelf 30 high
        // moves shelfY_ down by 31.
        if (shelfX_ + w + kPadding > side) {  // next shelf
            shelfY_ += shelfHeight_ + kPadding;
            shelfX_ = 0;
            shelfHeight_ = 0;
        }
        // The width test matters on the small first page: a glyph 300 wide fails there even on a
        // fresh shelf, but fits the 512 page that follows.
        if (shelfY_ + h + kPadding > side || w + kPadding > side) {
            newPage();
            side = pages_.back()->getPixelsWide();
        }
        Texture* page = pages_.back().get();
        std::vector<std::uint8_t>& coverage = *coverage_.back();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                coverage[static_cast<std::size_t>(shelfY_ + y) * side + shelfX_ + x] =
                    bitmap.image.pixels[(static_cast<std::size_t>(y) * w + x) * 4 + 3];
        page->sourceChanged();
        glyph.page = page;
        glyph.rect = Rect(float(shelfX_), float(shelfY_), float(w), float(h));
        shelfX_ += w + kPadding;
        shelfHeight_ = std::max(shelfHeight_, h);
    }
    // Glyphs without pixels are stored as well, so they are rendered once. References into an
    // unordered_map survive later insertions.
    return glyphs_.emplace(codepoint, glyph).first->second;
}

float Font::advance(char32_t codepoint) {
    if (auto it = glyphs_.find(codepoint); it != glyphs_.end()) return it->second.advance;
    auto it = advances_.find(codepoint);
    if (it == advances_.end()) it = advances_.emplace(codepoint, float(face_->advance(codepoint))).first;
    return it->second;
}

float Font::kerning(char32_t left, char32_t right) {
    return static_cast<float>(face_->kerning(left, right));
}

}  // namespace felt
