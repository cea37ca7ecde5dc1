// One font file opened at one pixel size through SDL2_ttf: metrics and glyph bitmaps.
#pragma once

#include <memory>
#include <string>

#include "felt/render/Image.h"

namespace felt {

class FontFace {
public:
    struct GlyphBitmap {
        Image image;  // white with coverage as alpha; empty for a blank glyph
        int left = 0;
        int top = 0;
        int advance = 0;
    };

    // nullptr when the file cannot be opened as a font.
    static std::unique_ptr<FontFace> open(const std::string& path, int pixelSize);
    ~FontFace();

    int ascent() const;
    int descent() const;  // positive, below the baseline
    int lineSkip() const;
    bool hasGlyph(char32_t codepoint) const;
    GlyphBitmap render(char32_t codepoint) const;
    // The pen movement of the glyph, pixels (as render() answers it), without rasterising it.
    int advance(char32_t codepoint) const;
    int kerning(char32_t left, char32_t right) const;

private:
    FontFace() = default;
    void* font_ = nullptr;  // TTF_Font
};

}  // namespace felt
