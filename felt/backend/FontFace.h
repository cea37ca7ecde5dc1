// One font file at one pixel size: metrics and glyph bitmaps, through FreeType.
//
// A file is read and opened once, however many sizes use it: each size is a size object of the one
// face, which lives while any size uses it. Glyphs are hinted lightly and rendered as 8-bit coverage,
// as SDL2_ttf rendered them (the pixels, placements and metrics of every glyph are the same).
// Game thread.
#pragma once

#include <map>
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
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    int ascent() const { return ascent_; }
    int descent() const { return descent_; }  // positive, below the baseline
    int lineSkip() const { return lineSkip_; }
    bool hasGlyph(char32_t codepoint) const;
    GlyphBitmap render(char32_t codepoint) const;
    // The pen movement of the glyph, pixels (as render() answers it), without rasterising it.
    int advance(char32_t codepoint) const;
    int kerning(char32_t left, char32_t right) const;

    // Files open now (each once, whatever the number of its sizes); for tests.
    static int openFiles();

private:
    struct File;
    // The files open now, by path; each goes with its last size.
    static std::map<std::string, std::weak_ptr<File>>& files();
    FontFace() = default;
    // Makes this size the face's current one.
    bool activate() const;

    std::shared_ptr<File> file_;
    void* size_ = nullptr;  // FT_Size of file_'s face
    int ascent_ = 0, descent_ = 0, lineSkip_ = 0;
};

}  // namespace felt
