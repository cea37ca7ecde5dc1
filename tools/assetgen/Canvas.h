// Drawing helpers of the asset generator: an RGBA canvas on cairo, colours, rounded shapes, fonts
// (FreeType faces loaded once, shared by the worker threads through cairo-ft) and centred text.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace assetgen {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
    Rgba withAlpha(double alpha) const { return {r, g, b, alpha}; }
    Rgba mix(const Rgba& o, double t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
    }
    Rgba lighter(double t) const { return mix({1, 1, 1, a}, t); }
    Rgba darker(double t) const { return mix({0, 0, 0, a}, t); }
};

// 0xRRGGBB
constexpr Rgba hex(std::uint32_t rgb, double a = 1.0) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, a};
}

// An ARGB32 image surface with its context. Pixels are premultiplied, origin top left, y down.
// A canvas of scale s is `width` x `height` points drawn on s times as many pixels each way: the
// surface's device scale maps the points, so drawing code is the same at every scale.
class Canvas {
public:
    Canvas(int width, int height, int scale = 1);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }    // points
    int height() const { return height_; }  // points
    int scale() const { return scale_; }     // pixels per point

    // Writes a PNG (8-bit RGBA, rows unfiltered), creating the folders; throws std::runtime_error
    // on failure.
    void savePng(const std::filesystem::path& file) const;

private:
    int width_, height_, scale_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

void setColor(cairo_t* cr, const Rgba& c);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// A vertical linear gradient from `top` at y0 to `bottom` at y1, set as the source.
void setVerticalGradient(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom);
// Fills the current path with a blurred shadow: the path is drawn in `color` onto a scratch surface
// of `width` x `height` points, blurred with radius `blur` and composited with an offset (points, the
// blur and offset scaled with the canvas). Keeps the path.
void fillShadow(cairo_t* cr, int width, int height, double blur, double dx, double dy, const Rgba& color);
// Box blur of an ARGB32 surface in place (three passes approximate a Gaussian); radius in pixels.
void blurSurface(cairo_surface_t* surface, int radius);

enum class Font {
    SERIF_BOLD,          // DejaVu Serif Bold
    SERIF_COND_BOLD,     // DejaVu Serif Condensed Bold
    SANS,                // DejaVu Sans
    SANS_BOLD,           // DejaVu Sans Bold
    SANS_COND_BOLD,      // DejaVu Sans Condensed Bold
    NOTO_MEDIUM,         // Noto Sans CJK JP Medium
    NOTO_BOLD,           // Noto Sans CJK JP Bold
    NOTO_BLACK,          // Noto Sans CJK JP Black
    ICONS,               // Material Icons
};

// Loads every font; call once before any drawing thread starts. Throws when a font is missing.
void loadFonts();
cairo_font_face_t* fontFace(Font font);

// Ink extents of `utf8` at `size` pixels.
cairo_text_extents_t textExtents(cairo_t* cr, Font font, double size, std::string_view utf8);
// Draws `utf8` with its ink box centred on (cx, cy); when maxWidth > 0 the text is squeezed
// horizontally to fit. Uses the current source.
void drawTextCentered(cairo_t* cr, Font font, double size, std::string_view utf8, double cx, double cy,
                      double maxWidth = 0);
// Adds the outline of the text (ink box centred on cx, cy) to the current path.
void textPathCentered(cairo_t* cr, Font font, double size, std::string_view utf8, double cx, double cy,
                      double maxWidth = 0);
// A Material icon (Unicode private-use code point) of `size` pixels, its em box centred on (cx, cy).
void drawIcon(cairo_t* cr, std::uint32_t codepoint, double size, double cx, double cy);

std::string utf8(std::uint32_t codepoint);

}  // namespace assetgen
