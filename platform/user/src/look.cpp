// Text and fill helpers of the classic look.
#include "platform/user_look.h"

#include "platform/winuser.h"

#include <algorithm>

namespace user {

// One rectangle filled with the brush of a system colour.
void FillSysColor(HDC dc, const RECT& r, int colorIndex) { FillRect(dc, &r, GetSysColorBrush(colorIndex)); }

int LineHeight(HDC dc)
{
    TEXTMETRICA tm{};
    GetTextMetrics(dc, &tm);
    // Never below 1, so layouts that step by it always advance.
    return std::max<int>(1, tm.tmHeight);
}

// A start past the end gives 0 and the count is clipped: "abc" from 1 with any large count
// measures "bc".
int TextWidth(HDC dc, const std::string& s, size_t from, size_t count)
{
    if (from >= s.size())
        return 0;
    count = std::min(count, s.size() - from);
    if (!count)
        return 0;
    SIZE size{};
    GetTextExtentPoint32(dc, s.data() + from, int(count), &size);
    return size.cx;
}

void DrawTextAligned(HDC dc, const std::string& text, const RECT& r, Align align)
{
    int w = TextWidth(dc, text);
    int h = LineHeight(dc);
    // Example: r from 0 to 100 and text 40 wide, centred, starts at 30.
    int x = align == Align::Centre ? (r.left + r.right - w) / 2 : align == Align::Right ? r.right - w : r.left;
    // One line, centred vertically, clipped to r.
    int y = (r.top + r.bottom - h) / 2;
    ExtTextOut(dc, x, y, ETO_CLIPPED, &r, text.c_str(), UINT(text.size()), nullptr);
}

} // namespace user
