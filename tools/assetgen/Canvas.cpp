/*
 * Implements the drawing layer on cairo: canvases that save themselves as PNG, path and gradient
 * helpers, blurred shadows, and text from FreeType fonts. Drawing code works in points, and the
 * surface's device scale turns them into pixels; code that touches pixel memory, such as savePng
 * and the blur, has to use pixel sizes and strides instead. The text functions share a global
 * table of font faces, which loadFonts must fill before they are used. Text is centred by
 * measuring its ink box and shifting its outline.
 */
#include "Canvas.h"

#include <cairo-ft.h>
#include <png.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace assetgen {

Canvas::Canvas(int width, int height, int scale)
    : width_(width),
      height_(height),
      scale_(scale),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale)),
      cr_(nullptr) {
    // Cairo reports failure through a status on the returned surface, not through a null pointer,
    // so it is checked before the surface is used.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot create a " + std::to_string(width * scale) + "x" +
                                 std::to_string(height * scale) + " surface");
    // Set ahead of the context, so that everything drawn through it is in points from the first
    // call.
    cairo_surface_set_device_scale(surface_, scale, scale);
    cr_ = cairo_create(surface_);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::savePng(const std::filesystem::path& file) const {
    std::filesystem::create_directories(file.parent_path());
    cairo_surface_flush(surface_);
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + file.string());
    // With no error callbacks given, libpng's default handler reports a failure by jumping to the
    // setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // These are pixels, width_ * scale_ and height_ * scale_, not the canvas's points.
    const int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const auto* data = cairo_image_surface_get_data(surface_);
    // Allocated before setjmp, so that a jump out of the row loop does not pass over its
    // construction or destruction.
    std::vector<png_byte> row(std::size_t(w) * 4);
    bool ok = png && info;
    // A libpng error returns here a second time with a nonzero value; ok becomes false and control
    // falls through to the shared cleanup. ok is not changed between setjmp and a possible jump,
    // so its value stays defined.
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_init_io(png, out);
        png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // Rows without filters: the game decodes them about three times faster than rows that
        // libpng's heuristics give a Paeth filter, and the files come out no larger.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, 6);
        png_write_info(png, info);
        for (int y = 0; y < h; ++y) {
            const auto* pixels = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
            for (int x = 0; x < w; ++x) {
                // Premultiplied ARGB to straight RGBA, rounded as cairo's own PNG writer does.
                const std::uint32_t p = pixels[x];
                const std::uint32_t a = p >> 24;
                png_byte* o = &row[std::size_t(x) * 4];
                // A fully transparent pixel has no colour to recover, and the divisions below
                // would divide by zero.
                if (a == 0) {
                    o[0] = o[1] = o[2] = o[3] = 0;
                    continue;
                }
                // Adding a / 2 rounds to nearest. For alpha 128 and a stored red of 64, (64 * 255
                // + 64) / 128 gives 128. At alpha 255 the value comes back unchanged.
                o[0] = png_byte((((p >> 16) & 0xff) * 255 + a / 2) / a);
                o[1] = png_byte((((p >> 8) & 0xff) * 255 + a / 2) / a);
                o[2] = png_byte(((p & 0xff) * 255 + a / 2) / a);
                o[3] = png_byte(a);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    // fclose stands first so that the file is closed even when ok is already false. Its result
    // counts too, because buffered data may only fail to reach the disk at this point.
    ok = std::fclose(out) == 0 && ok;
    if (!ok) throw std::runtime_error("cannot write " + file.string());
}

void setColor(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // Limits the radius to half the shorter side, so that opposite corners cannot overlap: a box
    // 10 high with radius 48 gets 5.
    const double r = std::min({radius, w / 2, h / 2});
    // Starts a separate outline without a line from the current point. The existing path is kept,
    // so two calls followed by an even-odd fill make a ring, and a caller who wants only this
    // shape must begin with an empty path.
    cairo_new_sub_path(cr);
    // Four quarter circles, clockwise from the top right; cairo_arc itself draws the straight side
    // from the end of the previous arc.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void setVerticalGradient(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so only the local one is released.
    cairo_pattern_destroy(p);
}

namespace {

// One pass of a box blur along rows (dx = 1) or columns of a premultiplied ARGB32 buffer.
void boxPass(std::uint32_t* px, int w, int h, int stride, int radius, bool horizontal) {
    const int n = horizontal ? w : h;
    const int lines = horizontal ? h : w;
    // A copy of the line being blurred. Results are written back in place, and reading them again
    // would feed blurred values into later sums.
    std::vector<std::array<int, 4>> line(n);
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        // Lets one loop serve both directions. stride is in pixels here, not bytes.
        auto at = [&](int i) -> std::uint32_t& { return horizontal ? px[l * stride + i] : px[i * stride + l]; };
        for (int i = 0; i < n; ++i) {
            std::uint32_t v = at(i);
            line[i] = {int(v >> 24), int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)};
        }
        // Running totals per channel, filled with the window around pixel 0. Each later pixel then
        // costs one addition and one subtraction, whatever the radius.
        std::array<int, 4> sum{0, 0, 0, 0};
        for (int i = -radius; i <= radius; ++i)
            if (i >= 0 && i < n)
                for (int c = 0; c < 4; ++c) sum[c] += line[i][c];
        for (int i = 0; i < n; ++i) {
            std::uint32_t out = 0;
            // The divisor is the full window even at the ends, so pixels outside count as
            // transparent and the result fades there. With radius 1, the values 0, 0, 255, 0, 0
            // become 0, 85, 85, 85, 0.
            for (int c = 0; c < 4; ++c) out = (out << 8) | std::uint32_t(std::clamp(sum[c] / window, 0, 255));
            at(i) = out;
            // Moves the window to pixel i + 1. With radius 1 and i = 2, sample 4 enters and sample
            // 1 leaves, which makes 2 to 4.
            const int add = i + radius + 1, drop = i - radius;
            for (int c = 0; c < 4; ++c) {
                if (add < n) sum[c] += line[add][c];
                if (drop >= 0) sum[c] -= line[drop][c];
            }
        }
    }
}

}  // namespace

void blurSurface(cairo_surface_t* surface, int radius) {
    if (radius <= 0) return;
    cairo_surface_flush(surface);
    auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    // Cairo gives the stride in bytes; boxPass indexes 32-bit pixels.
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    // Each pass uses about half the radius, because the three passes add up: radius 8 gives boxes
    // of 4 and a reach of 12 pixels. A radius of 1 still blurs by one pixel.
    const int r = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(px, w, h, stride, r, true);
        boxPass(px, w, h, stride, r, false);
    }
    cairo_surface_mark_dirty(surface);
}

void fillShadow(cairo_t* cr, int width, int height, double blur, double dx, double dy, const Rgba& color) {
    // The copy is in user space, so it only describes the same shape under the matrix read next.
    // The scratch context gets that matrix before the path is appended.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The scratch has the canvas's pixels per point, so the matrix (points) carries over.
    double scale = 1, scaleY = 1;
    cairo_surface_get_device_scale(cairo_get_target(cr), &scale, &scaleY);
    const int pixels = int(std::lround(scale));
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * pixels, height * pixels);
    cairo_surface_set_device_scale(scratch, pixels, pixels);
    cairo_t* s = cairo_create(scratch);
    cairo_set_matrix(s, &m);
    cairo_append_path(s, path);
    setColor(s, color);
    cairo_fill(s);
    cairo_destroy(s);
    // The blur is given in points and the surface is blurred in pixels: 6 points at scale 2 become
    // 12 pixels.
    blurSurface(scratch, int(std::lround(blur * pixels)));
    cairo_save(cr);
    // The scratch already contains the transformed shape, so it is laid down without the matrix.
    // The offset therefore keeps its direction on the canvas, even when the caller has rotated the
    // shape.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, scratch, dx, dy);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(scratch);
    // cairo_restore does not bring back a path, so the copy is put back explicitly, under the
    // caller's restored matrix. Callers can go on to fill or stroke the same shape.
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

namespace {

struct FontFile {
    const char* path;
    const char* family;  // wanted family name inside a collection, or nullptr for the only face
};

// The order must match the enumerators of Font, because fontFace uses the enum value as an index
// into the faces made from this table.
constexpr FontFile kFontFiles[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", nullptr},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-Bold.ttf", nullptr},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", nullptr},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", nullptr},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf", nullptr},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Medium.ttc", "Noto Sans CJK JP"},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "Noto Sans CJK JP"},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Black.ttc", "Noto Sans CJK JP"},
    {"/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf", nullptr},
};

// Also serves as the mark that loading has begun: loadFonts returns at once when it is set.
FT_Library gLibrary = nullptr;
std::array<cairo_font_face_t*, std::size(kFontFiles)> gFaces{};

FT_Face openFace(const FontFile& file) {
    FT_Face face = nullptr;
    if (FT_New_Face(gLibrary, file.path, 0, &face) != 0)
        throw std::runtime_error(std::string("cannot open font ") + file.path);
    if (!file.family) return face;
    // Read from face 0, which the loop may release before it opens the next one.
    const long count = face->num_faces;
    for (long i = 0; i < count; ++i) {
        // Face 0 is already open from above, so only later indices are opened here. Each face that
        // does not match is released before the next is tried.
        if (i > 0 && FT_New_Face(gLibrary, file.path, i, &face) != 0) break;
        if (face->family_name && std::string_view(face->family_name) == file.family) return face;
        FT_Done_Face(face);
        face = nullptr;
    }
    throw std::runtime_error(std::string("no face ") + file.family + " in " + file.path);
}

}  // namespace

void loadFonts() {
    if (gLibrary) return;
    if (FT_Init_FreeType(&gLibrary) != 0) throw std::runtime_error("cannot initialise FreeType");
    for (std::size_t i = 0; i < std::size(kFontFiles); ++i) {
        FT_Face face = openFace(kFontFiles[i]);
        // The faces live as long as the process; cairo locks each face while it renders with it.
        gFaces[i] = cairo_ft_font_face_create_for_ft_face(face, 0);
    }
}

// Needs loadFonts first: until then the entries are null. An index outside the table makes at()
// throw.
cairo_font_face_t* fontFace(Font font) { return gFaces.at(static_cast<std::size_t>(font)); }

namespace {
// Changes the font state of the context, so callers wrap it in save and restore. Hinting is off
// for outlines and metrics, so that text keeps the same proportions at every canvas scale.
void selectFont(cairo_t* cr, Font font, double size) {
    cairo_set_font_face(cr, fontFace(font));
    cairo_set_font_size(cr, size);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
}
}  // namespace

cairo_text_extents_t textExtents(cairo_t* cr, Font font, double size, std::string_view text) {
    cairo_save(cr);
    selectFont(cr, font, size);
    cairo_text_extents_t e;
    // A string_view need not end in a zero byte, which cairo's text calls rely on, hence the copy.
    cairo_text_extents(cr, std::string(text).c_str(), &e);
    cairo_restore(cr);
    return e;
}

void textPathCentered(cairo_t* cr, Font font, double size, std::string_view text, double cx, double cy,
                      double maxWidth) {
    const std::string s(text);
    cairo_save(cr);
    selectFont(cr, font, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // Only text that is too wide is squeezed: a width of 120 with maxWidth 90 gives 0.75. The
    // height is unchanged.
    const double sx = (maxWidth > 0 && e.width > maxWidth) ? maxWidth / e.width : 1.0;
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, sx, 1.0);
    // Puts the centre of the ink box on the origin, which is already at (cx, cy), so the squeeze
    // leaves the centre in place. With x_bearing 2 and width 20 the text starts at -12, and its
    // ink runs from -10 to 10.
    cairo_move_to(cr, -e.x_bearing - e.width / 2, -e.y_bearing - e.height / 2);
    cairo_text_path(cr, s.c_str());
    cairo_restore(cr);  // the path stays, in device space
}

void drawTextCentered(cairo_t* cr, Font font, double size, std::string_view text, double cx, double cy,
                      double maxWidth) {
    // Without this, an outline left over from earlier drawing would be filled together with the
    // text.
    cairo_new_path(cr);
    textPathCentered(cr, font, size, text, cx, cy, maxWidth);
    cairo_fill(cr);
}

void drawIcon(cairo_t* cr, std::uint32_t codepoint, double size, double cx, double cy) {
    // Material icons are drawn on a square em box whose baseline is its bottom edge; centring the em
    // box (not the ink) keeps the icons' own optical alignment.
    const std::string s = utf8(codepoint);
    cairo_save(cr);
    selectFont(cr, Font::ICONS, size);
    // The text origin is the left end of the baseline, hence half a size to the left and half a
    // size down from the centre.
    cairo_move_to(cr, cx - size / 2, cy + size / 2);
    cairo_show_text(cr, s.c_str());
    cairo_restore(cr);
}

// Encodes one code point in one to four bytes, the lead byte carrying the top bits and each
// further byte six more. U+E88A takes the three-byte branch and gives EE A2 8A. The value is not
// checked, so the caller must pass a valid code point.
std::string utf8(std::uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xc0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += char(0xe0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    } else {
        out += char(0xf0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3f));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    }
    return out;
}

}  // namespace assetgen
