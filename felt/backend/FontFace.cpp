#include "felt/backend/FontFace.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "felt/backend/SdlSupport.h"

namespace felt {

namespace {
TTF_Font* ttf(void* font) {
    return static_cast<TTF_Font*>(font);
}
}  // namespace

std::unique_ptr<FontFace> FontFace::open(const std::string& path, int pixelSize) {
    if (path.empty() || pixelSize <= 0 || pixelSize > 1024 || !sdl::initFonts()) return nullptr;
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) return nullptr;
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    std::unique_ptr<FontFace> face(new FontFace);
    face->font_ = font;
    return face;
}

FontFace::~FontFace() {
    if (font_) TTF_CloseFont(ttf(font_));
}

int FontFace::ascent() const {
    return TTF_FontAscent(ttf(font_));
}
int FontFace::descent() const {
    return -TTF_FontDescent(ttf(font_));
}
int FontFace::lineSkip() const {
    return TTF_FontLineSkip(ttf(font_));
}

bool FontFace::hasGlyph(char32_t codepoint) const {
    return TTF_GlyphIsProvided32(ttf(font_), codepoint) != 0;
}

FontFace::GlyphBitmap FontFace::render(char32_t codepoint) const {
    GlyphBitmap out;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(ttf(font_), codepoint, &minX, &maxX, &minY, &maxY, &advance) != 0) return out;
    out.advance = advance;
    if (maxX <= minX || maxY <= minY) return out;
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(ttf(font_), codepoint, SDL_Color{255, 255, 255, 255});
    if (!rendered) return out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return out;
    // The surface is one line high with the baseline at the ascent; the pen starts at
    // max(0, -minX). Keep only the inked pixels so the cache stays small.
    const int penX = std::max(0, -minX);
    SDL_LockSurface(rgba);
    const auto* base = static_cast<const std::uint8_t*>(rgba->pixels);
    int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
    for (int y = 0; y < rgba->h; ++y) {
        const std::uint8_t* row = base + static_cast<std::size_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            if (row[x * 4 + 3] == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 >= x0 && y1 >= y0) {
        const int w = x1 - x0 + 1, h = y1 - y0 + 1;
        out.image = Image(w, h);
        for (int y = 0; y < h; ++y)
            std::memcpy(
                &out.image.pixels[static_cast<std::size_t>(y) * w * 4],
                base + static_cast<std::size_t>(y + y0) * rgba->pitch + static_cast<std::size_t>(x0) * 4,
                static_cast<std::size_t>(w) * 4);
        out.left = x0 - penX;
        out.top = ascent() - y0;
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return out;
}

int FontFace::advance(char32_t codepoint) const {
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(ttf(font_), codepoint, &minX, &maxX, &minY, &maxY, &advance) != 0) return 0;
    return advance;
}

int FontFace::kerning(char32_t left, char32_t right) const {
    return TTF_GetFontKerningSizeGlyphs32(ttf(font_), left, right);
}

}  // namespace felt
