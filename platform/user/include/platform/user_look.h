// Text and fill helpers of the classic look, shared by the window manager's own drawing (menus,
// captions) and by the classes drawn over it.
#pragma once

#include "platform/gdi.h"

#include <string>

namespace user {

// Fills `r` with the brush of a system colour (COLOR_...).
void FillSysColor(HDC dc, const RECT& r, int colorIndex);
// The height of a line of the DC's font, at least 1.
int LineHeight(HDC dc);
// The width of `count` characters of `s` from `from` in the DC's font; 0 for none.
int TextWidth(HDC dc, const std::string& s, size_t from = 0, size_t count = std::string::npos);

enum class Align { Left, Centre, Right };
// One line of text in `r`, centred vertically and clipped to `r`.
void DrawTextAligned(HDC dc, const std::string& text, const RECT& r, Align align);

} // namespace user
