// The button of the menu bar: an icon over a short caption. The whole 128 x 78 widget takes the
// touch; while it is held only the icon grows (by its zoom 0.25), and a disabled one shows icon and
// caption at opacity 60. The owner adds a click listener to the widget itself.
//
// Ownership: `button` and `title` are children of the widget and also retained by it (setters
// retain the new object and release the old one; the destructor releases both).
#pragma once

#include <string>

#include "felt/ui/Layout.h"

namespace felt {
class Label;
namespace ui {
class Button;
}
}  // namespace felt

class MenuIconText : public felt::ui::Layout {
public:
    // A working control even when the icon image cannot be read (it shows the placeholder, at the
    // icon's size) or the font cannot be opened (the caption keeps its place without glyphs).
    static MenuIconText* create(const std::string& icon, const std::string& caption);
    ~MenuIconText() override;

    bool init(const std::string& icon, const std::string& caption);

    void setEnabled(bool enabled) override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;

    virtual felt::ui::Button* getButton() const { return button; }
    virtual void setButton(felt::ui::Button* value);
    virtual felt::Label* getTitle() const { return title; }
    virtual void setTitle(felt::Label* value);

protected:
    MenuIconText() = default;

private:
    using Layout::init;

    felt::ui::Button* button = nullptr;  // retained
    felt::Label* title = nullptr;        // retained
};
