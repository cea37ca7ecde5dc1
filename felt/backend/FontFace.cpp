/*
 * Turns a font path and a pixel size into metrics, advances, kerning and cropped glyph bitmaps.
 * open() finds the File shared by that path, or reads it, and gives its face a new FT_Size. All
 * sizes of a file share one face and its glyph slot, so methods whose answer depends on the size
 * call activate() first and use the slot before anything else loads into it.
 */
#include "felt/backend/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "felt/io/FileService.h"

namespace felt {

namespace {

// Font files larger than this are not read (the game's subsets are about 120 KB).
constexpr std::size_t kMaxFontFileBytes = 64u << 20;

// 26.6 fixed point up to the next whole pixel, as SDL2_ttf rounded its metrics.
long ceilPixels(FT_Pos value) {
    // In 64ths of a pixel: 65 becomes 128 and gives 2, 64 gives 1, and -65 gives -1, since the
    // mask rounds down after 63 is added.
    return ((value + 63) & -64) / 64;
}

FT_Library library() {
    // Runs once, on the first call; a failed start is kept as null, so every later open() answers
    // nullptr too.
    static FT_Library instance = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) made = nullptr;
        return made;
    }();
    return instance;
}

}  // namespace

// An open face and the bytes it reads from.
struct FontFace::File {
    std::string path;
    std::string bytes;
    FT_Face face = nullptr;
    // The body runs before the members go, so the face is closed while the bytes it reads are
    // still there.
    ~File() {
        if (face) FT_Done_Face(face);
    }
};

std::map<std::string, std::weak_ptr<FontFace::File>>& FontFace::files() {
    static std::map<std::string, std::weak_ptr<File>> open;
    return open;
}

int FontFace::openFiles() {
    auto& files = FontFace::files();
    return static_cast<int>(
        std::count_if(files.begin(), files.end(), [](const auto& f) { return !f.second.expired(); }));
}

std::unique_ptr<FontFace> FontFace::open(const std::string& path, int pixelSize) {
    if (path.empty() || pixelSize <= 0 || pixelSize > 1024 || !library()) return nullptr;
    auto& files = FontFace::files();
    // An unknown path gains an empty entry here, which locks to null just as an entry whose last
    // size has gone.
    std::shared_ptr<File> file = files[path].lock();
    if (!file) {
        std::optional<std::string> bytes = FileService::readBytes(path, kMaxFontFileBytes);
        if (!bytes || bytes->empty()) return nullptr;
        file = std::make_shared<File>();
        file->path = path;
        // Moved into the File before the face is made: FreeType does not copy the memory it is
        // given, so the bytes must stay put as long as the face.
        file->bytes = std::move(*bytes);
        if (FT_New_Memory_Face(library(), reinterpret_cast<const FT_Byte*>(file->bytes.data()),
                               static_cast<FT_Long>(file->bytes.size()), 0, &file->face) != 0) {
            file->face = nullptr;
            return nullptr;
        }
        if (!FT_IS_SCALABLE(file->face)) return nullptr;
        // Entered only once the face is usable. The map holds a weak reference, so the sizes alone
        // keep the file open.
        files[path] = file;
    }
    std::unique_ptr<FontFace> face(new FontFace);
    face->file_ = file;
    FT_Size size = nullptr;
    if (FT_New_Size(file->face, &size) != 0) return nullptr;
    // Stored before activate(), which reads it, and so that the destructor releases it if sizing
    // fails.
    face->size_ = size;
    // The point size at 72 dots an inch: pixels, as SDL2_ttf set it.
    if (!face->activate() ||
        FT_Set_Char_Size(file->face, 0, static_cast<FT_F26Dot6>(pixelSize) * 64, 0, 0) != 0)
        return nullptr;
    const FT_Fixed scale = file->face->size->metrics.y_scale;
    face->ascent_ = static_cast<int>(ceilPixels(FT_MulFix(file->face->ascender, scale)));
    // The descender is negative, so rounding up shortens it: -269 (about -4.2 pixels) becomes -4,
    // and a descent of 4.
    face->descent_ = -static_cast<int>(ceilPixels(FT_MulFix(file->face->descender, scale)));
    face->lineSkip_ = static_cast<int>(ceilPixels(FT_MulFix(file->face->height, scale)));
    return face;
}

FontFace::~FontFace() {
    // The size goes before file_ is released, because closing the face would destroy its sizes as
    // well.
    if (size_) FT_Done_Size(static_cast<FT_Size>(size_));
}

bool FontFace::activate() const {
    // Another size of the same file may have been made current since the last call.
    return file_ && file_->face && FT_Activate_Size(static_cast<FT_Size>(size_)) == 0;
}

bool FontFace::hasGlyph(char32_t codepoint) const {
    return file_ && file_->face && FT_Get_Char_Index(file_->face, codepoint) != 0;
}

FontFace::GlyphBitmap FontFace::render(char32_t codepoint) const {
    GlyphBitmap out;
    if (!activate()) return out;
    FT_Face face = file_->face;
    // A character the font lacks is its .notdef glyph (index 0).
    const FT_UInt index = FT_Get_Char_Index(face, codepoint);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return out;
    // Set before rasterising, so a blank glyph still moves the pen.
    out.advance = static_cast<int>(ceilPixels(face->glyph->metrics.horiAdvance));
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return out;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return out;
    // Keep only the inked pixels so the cache stays small.
    const auto at = [&](unsigned x, unsigned y) {
        return bitmap.buffer[static_cast<long>(y) * bitmap.pitch + x];
    };
    // The box starts inside out; with no inked pixel x1 stays -1 and the check below returns
    // without an image.
    int x0 = static_cast<int>(bitmap.width), y0 = static_cast<int>(bitmap.rows), x1 = -1, y1 = -1;
    for (unsigned y = 0; y < bitmap.rows; ++y)
        for (unsigned x = 0; x < bitmap.width; ++x) {
            if (at(x, y) == 0) continue;
            x0 = std::min(x0, static_cast<int>(x));
            x1 = std::max(x1, static_cast<int>(x));
            y0 = std::min(y0, static_cast<int>(y));
            y1 = std::max(y1, static_cast<int>(y));
        }
    if (x1 < x0 || y1 < y0) return out;
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    out.image = Image(w, h, Image::Uninitialized{});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &out.image.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = at(static_cast<unsigned>(x + x0), static_cast<unsigned>(y + y0));
        }
    // Cropping shifts the placement: with bitmap_left 1 and two blank columns, left is 3. Top
    // counts upwards, so bitmap_top 10 with one blank row gives 9.
    out.left = face->glyph->bitmap_left + x0;
    out.top = face->glyph->bitmap_top - y0;
    return out;
}

int FontFace::advance(char32_t codepoint) const {
    if (!activate()) return 0;
    FT_Face face = file_->face;
    // Loaded as render() loads it, so that the hinted advance is the same.
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, codepoint), FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0)
        return 0;
    return static_cast<int>(ceilPixels(face->glyph->metrics.horiAdvance));
}

int FontFace::kerning(char32_t left, char32_t right) const {
    if (!activate() || !FT_HAS_KERNING(file_->face)) return 0;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(file_->face, FT_Get_Char_Index(file_->face, left),
                       FT_Get_Char_Index(file_->face, right), FT_KERNING_DEFAULT, &delta) != 0)
        return 0;
    // 26.6 to whole pixels: -128 gives -2, drawing the pair closer.
    return static_cast<int>(delta.x >> 6);
}

}  // namespace felt
