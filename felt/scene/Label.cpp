/*
 * Turns a string into textured quads in three steps: decode it to code points, break it into lines
 * and place each glyph in points, then build quads for one pixel scale. Setters that affect the
 * layout only mark it dirty; layout() does the work when a size, a line count or a visit asks for
 * it. Its results are mutable caches, filled from const methods. placed_ depends on text, font and
 * box, quads_ on the pixel scale as well, so draw() can rebuild the quads for another scale
 * without breaking lines again.
 */
#include "felt/scene/Label.h"

#include <algorithm>
#include <cmath>

#include "felt/io/FileService.h"
#include "felt/render/Renderer.h"
#include "felt/render/Texture.h"
#include "felt/render/TextureCache.h"

namespace felt {

namespace {

// UTF-8 to code points; a malformed sequence becomes U+FFFD and decoding goes on.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        // The lead byte gives the top bits and the number of bytes to follow, each of which adds
        // six bits. E3 81 82 starts with 3 and two to follow: 3 becomes 0xC1, then 0x3042.
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (i + static_cast<std::size_t>(extra) >= text.size()) {
            out.push_back(0xFFFD);
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Only the lead byte is skipped, so the bytes after it are decoded afresh: C3 41 42 gives
        // U+FFFD, 'A', 'B'. Surrogate values are refused because they are not characters in UTF-8.
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

bool isSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

}  // namespace

Label::Label() {
    setAnchorPoint({0.5f, 0.5f});
}

std::string Label::systemFontFile() {
    FileService& files = FileService::shared();
    const std::string asset = files.fullPathForAsset("fonts/NotoSansCJKjp-Medium.otf");
    if (files.isFileExist(asset)) return asset;
    return "/usr/share/fonts/opentype/noto/NotoSansCJK-Medium.ttc";
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new Label;
    if (label->initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::createWithSystemFont(const std::string& text, float fontSize, const Size& dimensions,
                                   TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return createWithTTF(text, systemFontFile(), fontSize, dimensions, hAlignment, vAlignment);
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!Node::init()) return false;
    // Fonts are opened at whole pixel sizes of at least 1: 15.5 asks for 16, 0.2 for 1. A null
    // result is kept and still counts as success; layout() has a branch for it.
    font_ = Font::get(fontFile, std::max(1, static_cast<int>(std::lround(fontSize))));
    fontFile_ = fontFile;
    fontSize_ = fontSize;
    text_ = text;
    dimensions_ = dimensions;
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    markLayoutDirty();
    return true;
}

void Label::markLayoutDirty() {
    layoutDirty_ = true;
    markSceneChanged();
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    markLayoutDirty();
}

void Label::setTextColor(const Color4B& color) {
    if (color == textColor_) return;
    textColor_ = color;
    markSceneChanged();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    if (alignment == hAlignment_) return;
    hAlignment_ = alignment;
    markLayoutDirty();
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    if (alignment == vAlignment_) return;
    vAlignment_ = alignment;
    markLayoutDirty();
}

void Label::setDimensions(float width, float height) {
    const Size size(std::max(0.0f, width), std::max(0.0f, height));
    if (size == dimensions_) return;
    dimensions_ = size;
    markLayoutDirty();
}

bool Label::setFontSize(float size) {
    Font* font = Font::get(fontFile_, std::max(1, static_cast<int>(std::lround(size))));
    if (!font) return false;
    fontSize_ = size;
    // Sizes that round to the same pixel size, such as 12 and 12.3, can give the same font; the
    // glyph positions then hold and no new layout is needed.
    if (font != font_) {
        font_ = font;
        markLayoutDirty();
    }
    return true;
}

int Label::getStringNumLines() {
    layout();
    return lineCount_;
}

const Size& Label::getContentSize() const {
    layout();
    return Node::getContentSize();
}

void Label::layout() const {
    if (!layoutDirty_) return;
    // Cleared before the work, so that a getContentSize() reached from within it returns at once
    // instead of starting another layout.
    layoutDirty_ = false;
    ++layoutCount_;
    quads_.clear();
    placed_.clear();
    quadsScale_ = 0;

    if (!font_) {
        // No font: nothing to draw, but the lines still take their room.
        lineCount_ = 1 + static_cast<int>(std::count(text_.begin(), text_.end(), '\n'));
        // A size of 12.5 with one "\n" in the text gives 13 * 2 = 26 points.
        const float height = std::ceil(std::max(fontSize_, 0.0f)) * static_cast<float>(lineCount_);
        const_cast<Label*>(this)->Node::setContentSize(
            {dimensions_.width, dimensions_.height > 0 ? dimensions_.height : height});
        return;
    }

    struct Line {
        std::u32string text;
        float width = 0;
    };
    std::vector<Line> lines;
    const float maxWidth = dimensions_.width;
    // Kerning applies between neighbours only, so the first character adds just its advance. The
    // placing loop below must add up the same way, or aligned lines would miss their edge.
    auto measure = [this](const std::u32string& s) {
        float w = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (i) w += font_->kerning(s[i - 1], s[i]);
            w += font_->advance(s[i]);
        }
        return w;
    };

    const std::u32string text = decodeUtf8(text_);
    std::u32string current;
    float currentWidth = 0;
    // Measures again after dropping trailing spaces, so that they do not shift centred or
    // right-aligned text.
    auto finishLine = [&] {
        while (!current.empty() && isSpace(current.back())) current.pop_back();
        lines.push_back({current, measure(current)});
        current.clear();
        currentWidth = 0;
    };
    // The extra turn at text.size() closes the last line. An empty text therefore still has one
    // line, and "a\n" has two.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            finishLine();
            continue;
        }
        const char32_t c = text[i];
        if (c == '\r') continue;
        float advance = font_->advance(c) + (current.empty() ? 0 : font_->kerning(current.back(), c));
        // A space never forces a wrap: it may hang past the edge, where finishLine() trims it.
        // With characters 10 wide and a width of 50, "ab cdef" overflows at 'e': the line is cut
        // to "ab", "cd" moves down and the second line becomes "cdef". From U+2E80 up, where CJK
        // characters begin, the break comes right before the character and earlier spaces are
        // ignored. A non-empty current line is required, so a character wider than the box still
        // gets placed.
        if (maxWidth > 0 && !current.empty() && currentWidth + advance > maxWidth && !isSpace(c)) {
            // Break at the last space when there is one (words), else before this character.
            std::size_t space = current.find_last_of(U" \t\u3000");
            std::u32string rest;
            if (space != std::u32string::npos && c < 0x2E80) {
                rest = current.substr(space + 1);
                current.resize(space);
            }
            finishLine();
            current = rest;
            currentWidth = measure(current);
            // The character now follows a different neighbour, or none, so its kerning has to be
            // worked out again.
            advance = font_->advance(c) + (current.empty() ? 0 : font_->kerning(current.back(), c));
        }
        if (current.empty() && isSpace(c) && !lines.empty() && maxWidth > 0)
            continue;  // no leading space after a wrap
        current.push_back(c);
        currentWidth += advance;
    }

    lineCount_ = static_cast<int>(lines.size());
    const float lineHeight = font_->getLineHeight();
    float textWidth = 0;
    for (const Line& line : lines) textWidth = std::max(textWidth, line.width);
    const float textHeight = lineHeight * static_cast<float>(lines.size());
    // Without a given width the widest line sets the box, and shorter lines align against it: a
    // widest line of 37.4 gives a box of 38, in which a centred line of 20 starts at 9.
    const float boxWidth = dimensions_.width > 0 ? dimensions_.width : std::ceil(textWidth);
    const float boxHeight = dimensions_.height > 0 ? dimensions_.height : std::ceil(textHeight);

    float top = 0;  // from the box's top down to the first line's top
    if (dimensions_.height > 0) {
        // A text 60 high in a box of 100 starts at 20 when centred and at 40 at the bottom. A text
        // taller than the box gets a negative start and sticks out.
        if (vAlignment_ == TextVAlignment::CENTER) top = (boxHeight - textHeight) / 2;
        if (vAlignment_ == TextVAlignment::BOTTOM) top = boxHeight - textHeight;
    }
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        float x = 0;
        if (hAlignment_ == TextHAlignment::CENTER) x = (boxWidth - line.width) / 2;
        if (hAlignment_ == TextHAlignment::RIGHT) x = boxWidth - line.width;
        // Measured downwards from the box's top: with an ascent of 16 and a line height of 20 the
        // baselines lie at 16, 36 and 56. buildQuads() turns this into y up.
        const float baseline = top + font_->getAscent() + lineHeight * static_cast<float>(l);
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            const char32_t c = line.text[i];
            if (i) x += font_->kerning(line.text[i - 1], c);
            placed_.push_back({c, x, baseline});
            x += font_->advance(c);
        }
    }
    const_cast<Label*>(this)->Node::setContentSize({boxWidth, boxHeight});
    // The glyphs for the view's screen now, so that the first draw only places them.
    TextureCache& textures = TextureCache::shared();
    textures.followView();
    buildQuads(textures.getPixelScale());
}

void Label::buildQuads(float scale) const {
    quads_.clear();
    quadsScale_ = scale;
    // The quads point at pages of the font they were made with, so they are cleared before that
    // font is let go. At scale 1 the layout font itself serves and scaledFont_ stays empty.
    scaledFont_.reset();
    if (!font_ || placed_.empty()) return;
    Font* font = font_;
    if (scale != 1) {
        scaledFont_ = Font::forScale(fontFile_, font_->getPixelSize(), scale);
        if (!scaledFont_) return;
        font = scaledFont_.get();
    }
    const float boxHeight = Node::getContentSize().height;
    for (const Placed& p : placed_) {
        const Font::Glyph& g = font->glyph(p.codepoint);
        // Nothing to draw for this glyph; its advance is already in the positions layout() made.
        if (!g.page) continue;
        // Whole pixels of the target keep glyphs sharp at a 1:1 scale.
        const float gx = std::round(p.x * scale + g.left) / scale;
        // Snapped in target pixels, then taken back to points: baseline 20, scale 2 and glyph top
        // 15 give pixel 25, or 12.5 points below the box's top. In a box 40 high, a glyph 9 points
        // high then has its lower edge at 40 - 12.5 - 9 = 18.5.
        const float gyTop = std::round(p.baseline * scale - g.top) / scale;
        const float w = g.rect.size.width / scale, h = g.rect.size.height / scale;
        const float pw = float(g.page->getPixelsWide()), ph = float(g.page->getPixelsHigh());
        quads_.push_back({g.page, Rect(gx, boxHeight - gyTop - h, w, h),
                          Rect(g.rect.origin.x / pw, g.rect.origin.y / ph, g.rect.size.width / pw,
                               g.rect.size.height / ph)});
    }
}

void Label::visit(Renderer& renderer, const Transform2D& parentTransform, std::uint8_t parentOpacity) {
    // draw() uses quads_ as they are, and the transform asks for the content size only when the
    // anchor counts, so the layout is brought up to date here first.
    layout();
    Node::visit(renderer, parentTransform, parentOpacity);
}

void Label::draw(Renderer& renderer, const Transform2D& transform, std::uint8_t displayedOpacity) {
    // Whole-number product scaled back to 0..255, rounded down: 128 with 128 gives 64, and 255
    // leaves the other factor unchanged.
    const auto alpha = static_cast<std::uint8_t>(unsigned(textColor_.a) * displayedOpacity / 255);
    if (alpha == 0) return;
    const Color3B& tint = getColor();
    const Color4B color(static_cast<std::uint8_t>(unsigned(textColor_.r) * tint.r / 255),
                        static_cast<std::uint8_t>(unsigned(textColor_.g) * tint.g / 255),
                        static_cast<std::uint8_t>(unsigned(textColor_.b) * tint.b / 255), alpha);
    // The tolerance is relative to the scale, so rounding noise in it does not rebuild the quads
    // in each frame. After a fresh layout they are usually built for the right scale already.
    if (const float scale = renderer.getPixelScale(); std::abs(scale - quadsScale_) > 1e-4f * scale) buildQuads(scale);
    for (const Quad& q : quads_) renderer.drawQuad(q.page, transform, q.rect, q.uv, color);
}

}  // namespace felt
