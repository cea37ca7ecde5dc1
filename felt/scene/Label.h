// A node that shows text in a TrueType/OpenType font (Japanese included). Lines break at "\n" and,
// when the label has a width, where the text would overflow it. The text is laid out again only
// when its text, font or box changes; glyphs come from the font's cache.
//
// Sizes: the text is laid out with the metrics of its font size in points, so its content size and
// line breaks are the same on every screen; it is drawn with glyphs rasterised at the size it has
// in the target's pixels (font size times the renderer's pixel scale), each placed on a whole pixel
// there, so text is as sharp in a 2x window as at 1x.
//
// With dimensions (0, 0) the content size is the text's size; otherwise the text is aligned inside
// the given box. The anchor is the centre.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "felt/render/Font.h"
#include "felt/scene/Node.h"

namespace felt {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    // A font file that cannot be opened (said once on stderr) still gives a label: it keeps its
    // text and draws nothing; its content size is 0 wide and one font size high per line (or its
    // dimensions when given), so layouts around it hold.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = {0, 0},
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // The system font: the CJK font of the assets (so Japanese shows).
    static Label* createWithSystemFont(const std::string& text, float fontSize,
                                       const Size& dimensions = {0, 0},
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // The path of the system font.
    static std::string systemFontFile();

    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                     const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);

    virtual void setString(const std::string& text);
    virtual const std::string& getString() const { return text_; }
    // The text's own colour, multiplied with the node's colour and opacity.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    void setHorizontalAlignment(TextHAlignment alignment);
    void setVerticalAlignment(TextVAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    // False (nothing changes) when the font cannot be opened at that size.
    bool setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    const std::string& getFontFile() const { return fontFile_; }
    int getStringNumLines();
    const Size& getContentSize() const override;

    void visit(Renderer& renderer, const Transform2D& parentTransform, std::uint8_t parentOpacity) override;
    void draw(Renderer& renderer, const Transform2D& transform, std::uint8_t displayedOpacity) override;

    // How many times the text was laid out (tests check that unchanged text is not).
    std::size_t getLayoutCount() const { return layoutCount_; }

protected:
    Label();

private:
    struct Quad {
        Texture* page;
        Rect rect;  // in the label's space (points, y up)
        Rect uv;
    };
    // A glyph of the laid-out text: its pen position and baseline in design points, from the box's
    // left and top edges.
    struct Placed {
        char32_t codepoint;
        float x;
        float baseline;
    };

    void markLayoutDirty();
    void layout() const;
    // The quads of the laid-out text for a target of `scale` pixels per point.
    void buildQuads(float scale) const;

    std::string text_;
    std::string fontFile_;
    float fontSize_ = 12;
    Font* font_ = nullptr;  // owned by the font cache; null when the font cannot be opened
    Size dimensions_;
    TextHAlignment hAlignment_ = TextHAlignment::LEFT;
    TextVAlignment vAlignment_ = TextVAlignment::TOP;
    Color4B textColor_{255, 255, 255, 255};

    mutable bool layoutDirty_ = true;
    mutable std::vector<Placed> placed_;
    mutable std::vector<Quad> quads_;
    mutable float quadsScale_ = 0;                // the pixel scale quads_ were made for
    mutable std::shared_ptr<Font> scaledFont_;    // the font they were rasterised with at that scale
    mutable int lineCount_ = 0;
    mutable std::size_t layoutCount_ = 0;
};

}  // namespace felt
