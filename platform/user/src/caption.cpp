// The caption text of a window's frame.
#include "core.h"

namespace user {

void DrawCaptionText(HDC dc, const Window* w, const RECT& caption, bool active)
{
    if (w->text.empty())
        return;
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    TEXTMETRICA tm{};
    GetTextMetrics(dc, &tm);
    int y = caption.top + ((caption.bottom - caption.top) - tm.tmHeight) / 2;
    RECT clip = caption;
    clip.right -= (caption.bottom - caption.top); // leave the close box alone
    ExtTextOut(dc, caption.left + 4, y, ETO_CLIPPED, &clip, w->text.c_str(), UINT(w->text.size()), nullptr);
    SelectObject(dc, oldFont);
}

} // namespace user
