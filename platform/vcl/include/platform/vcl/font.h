// A form's font: a face name and a character height in pixels, made into a GDI font on first use.
#pragma once

#include "platform/wingdi.h"

#include <string>
#include <vector>

class TFont {
public:
    TFont() = default;
    ~TFont();
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    // Empty: the system's dialog font (DEFAULT_GUI_FONT), whatever the height.
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);
    // The height of the characters in pixels, without the leading above them.
    int Height() const { return height_; }
    void SetHeight(int pixels);

    // The font to select; valid as long as this object (buttons made earlier keep the font they
    // were given when the name or height changes).
    HFONT Handle();
    // The distance from one text line to the next.
    int LineHeight();

private:
    void Free();

    std::string name_;
    int height_ = 13;
    HFONT handle_ = nullptr;
    std::vector<HFONT> earlier_; // handed out before a change, freed with the font
};
