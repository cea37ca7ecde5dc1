#include "felt/render/Font.h"

#include <algorithm>
#include <cstring>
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

std::map<std::pair<std::string, int>, std::unique_ptr<Font>>& fonts() {
    static std::map<std::pair<std::string, int>, std::unique_ptr<Font>> cache;
    return cache;
}
}  // namespace

Font* Font::get(const std::string& file, int pixelSize) {
    if (file.empty() || pixelSize <= 0) return nullptr;
    const std::string path = TextureCache::resolvePath(file);
    auto key = std::make_pair(path, pixelSize);
    auto& cache = fonts();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    std::unique_ptr<FontFace> face = FontFace::open(path, pixelSize);
    if (!face) {
        std::error_code ec;
        log::cannotLoad(path, std::filesystem::exists(path, ec) ? "not a font" : "no such file");
        return nullptr;
    }
    Font* font = new Font(std::move(face), pixelSize);
    cache.emplace(key, std::unique_ptr<Font>(font));
    return font;
}

void Font::clearAll() {
    fonts().clear();
}

Font::Font(std::unique_ptr<FontFace> face, int pixelSize) : face_(std::move(face)), pixelSize_(pixelSize) {
    ascent_ = static_cast<float>(face_->ascent());
    descent_ = static_cast<float>(face_->descent());
    lineHeight_ = static_cast<float>(std::max(face_->lineSkip(), face_->ascent() + face_->descent()));
}

Font::~Font() = default;

Texture* Font::newPage() {
    const int side = pages_.empty() ? kFirstPageSize : kPageSize;
    Texture* page = Texture::createWithImage(Image(side, side));
    pages_.emplace_back(page);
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
    if (!bitmap.image.empty() && w + kPadding <= kPageSize && h + kPadding <= kPageSize) {
        if (pages_.empty()) newPage();
        int side = pages_.back()->getPixelsWide();
        if (shelfX_ + w + kPadding > side) {  // next shelf
            shelfY_ += shelfHeight_ + kPadding;
            shelfX_ = 0;
            shelfHeight_ = 0;
        }
        if (shelfY_ + h + kPadding > side || w + kPadding > side) {
            newPage();
            side = pages_.back()->getPixelsWide();
        }
        Texture* page = pages_.back().get();
        Image& pixels = page->editImage();
        for (int y = 0; y < h; ++y)
            std::memcpy(&pixels.pixels[(static_cast<std::size_t>(shelfY_ + y) * side + shelfX_) * 4],
                        &bitmap.image.pixels[static_cast<std::size_t>(y) * w * 4],
                        static_cast<std::size_t>(w) * 4);
        glyph.page = page;
        glyph.rect = Rect(float(shelfX_), float(shelfY_), float(w), float(h));
        shelfX_ += w + kPadding;
        shelfHeight_ = std::max(shelfHeight_, h);
    }
    return glyphs_.emplace(codepoint, glyph).first->second;
}

float Font::kerning(char32_t left, char32_t right) {
    return static_cast<float>(face_->kerning(left, right));
}

}  // namespace felt
