/*
 * Implements TFont's lazily made font handle. Setting the name or height drops the current handle,
 * and the next Handle call creates one from the stored values. Dropped handles are kept in
 * earlier_ and deleted together only when the TFont itself is destroyed. An empty name means the
 * stock GUI font, which is never created or deleted here.
 */
#include "platform/vcl/font.h"

#include <algorithm>
#include <cstring>

TFont::~TFont()
{
    Free();
    for (HFONT font : earlier_)
        DeleteObject(font);
}

void TFont::Free()
{
    // The old handle is kept rather than deleted, so each change of name or height adds one entry
    // until the destructor.
    if (handle_)
        earlier_.push_back(handle_);
    handle_ = nullptr;
}

void TFont::SetName(const std::string& name)
{
    if (name == name_)
        return;
    Free();
    name_ = name;
}

void TFont::SetHeight(int pixels)
{
    if (pixels == height_)
        return;
    Free();
    height_ = pixels;
}

HFONT TFont::Handle()
{
    // An empty name selects the stock GUI font, and the height is not used.
    if (name_.empty())
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (!handle_) {
        LOGFONTA font;
        // Heights below 1 become 1.
        font.lfHeight = -std::max(1, height_); // negative: the character height
        font.lfWeight = FW_NORMAL;
        std::strncpy(font.lfFaceName, name_.c_str(), sizeof font.lfFaceName - 1);
        handle_ = CreateFontIndirectA(&font);
    }
    // If creation fails, the stock font is returned, and the next call tries again.
    return handle_ ? handle_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int TFont::LineHeight()
{
    // The dialog font keeps the layout the forms were drawn for.
    if (name_.empty())
        return 16;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Handle());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
    // The cell height plus the font's external leading, never less than 1.
    return std::max(1, int(metrics.tmHeight + metrics.tmExternalLeading));
}
