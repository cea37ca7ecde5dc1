// A font at one pixel size with a glyph cache: each glyph is rasterised once into a shared page
// texture, so laying out text (a clock label changing every second) only places quads. A page keeps
// its glyphs as coverage (one byte a pixel) and the texture its white-and-alpha pixels only until the
// device holds them. Advances
// can be asked for without rasterising (text is laid out with the design size's metrics and drawn
// with the glyphs of its size on the screen).
//
// Fonts of design sizes are opened once per (resolved file, size) and live until Font::clearAll().
// Fonts for a pixel scale (forScale) are shared by the labels drawing with them and close, glyph
// pages and all, when the last of those lets go (a closed dialog's text at 2x is not kept).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "felt/base/Geometry.h"
#include "felt/base/Ref.h"

namespace felt {

class FontFace;
class Texture;

class Font {
public:
    struct Glyph {
        Texture* page = nullptr;  // owned by the font; null for a glyph with no pixels (space)
        Rect rect;                // pixels in the page, origin top left
        float left = 0;           // from the pen position to the bitmap's left edge, pixels
        float top = 0;            // from the baseline up to the bitmap's top edge, pixels
        float advance = 0;        // pen movement, pixels
    };

    // The font of `file` (asset name or absolute path) at `pixelSize`, or nullptr when the file
    // cannot be opened as a font (said once on stderr).
    static Font* get(const std::string& file, int pixelSize);
    // The font that draws text of design size `pixelSize` on a target of `scale` pixels per point:
    // `file` at round(pixelSize * scale) pixels (the design font itself at scale 1); null when it
    // cannot be opened.
    static std::shared_ptr<Font> forScale(const std::string& file, int pixelSize, float scale);
    // Closes every font (labels must not draw afterwards until they lay out again).
    static void clearAll();
    ~Font();

    const Glyph& glyph(char32_t codepoint);
    // The glyph's advance, pixels, rasterising nothing.
    float advance(char32_t codepoint);
    float kerning(char32_t left, char32_t right);
    float getAscent() const { return ascent_; }    // pixels above the baseline
    float getDescent() const { return descent_; }  // pixels below the baseline (positive)
    float getLineHeight() const { return lineHeight_; }
    int getPixelSize() const { return pixelSize_; }
    // Glyphs rasterised so far (a cache miss costs one).
    std::size_t getRasterisedCount() const { return glyphs_.size(); }

private:
    Font(std::unique_ptr<FontFace> face, int pixelSize);
    // Opens `path` at `pixelSize`; null (said once) when it cannot.
    static std::shared_ptr<Font> open(const std::string& path, int pixelSize);
    Texture* newPage();

    std::unique_ptr<FontFace> face_;
    int pixelSize_;
    float ascent_ = 0, descent_ = 0, lineHeight_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::unordered_map<char32_t, float> advances_;  // of glyphs not rasterised
    std::vector<RefPtr<Texture>> pages_;
    std::vector<std::shared_ptr<std::vector<std::uint8_t>>> coverage_;  // of each page, side x side
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;  // packing cursor in the last page
};

}  // namespace felt
