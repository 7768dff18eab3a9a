// The frame inside the core: the fixed metrics, the geometry and drawing of borders, captions,
// menu bars and scroll bars, hit testing, and the modal loops of moving, sizing and the close box.
#pragma once

#include "core.h"

namespace user {

// Fixed metrics of the frame, the same on every backend.
constexpr int kBorder = 1;
constexpr int kDlgFrame = 3;
constexpr int kSizeFrame = 4;
constexpr int kEdge = 2;
constexpr int kCaption = 18;
constexpr int kSmallCaption = 15;
constexpr int kScroll = 16;
constexpr int kMinThumb = 8;
constexpr UINT_PTR kScrollTimer = 0xFFF1;
constexpr UINT kScrollFirstDelay = 400;
constexpr UINT kScrollRepeat = 100;
constexpr int kSysColorCount = 25; // COLOR_SCROLLBAR .. COLOR_INFOBK

int FrameWidth(DWORD style, DWORD exStyle);
int CaptionHeight(DWORD style, DWORD exStyle);
int EdgeWidth(DWORD exStyle);
// The rectangle inside frame, caption and edge (window coordinates): client area plus scroll bars.
RECT InnerRect(const Window* w);
RECT CaptionRect(const Window* w);
RECT BarRect(const Window* w);
RECT CloseBoxRect(const Window* w);
// The caption's box for HTCLOSE, HTMAXBUTTON or HTMINBUTTON (window coordinates); empty when the
// caption has none. The minimise and maximise boxes come together, left of the close box, when the
// style asks for either (WS_MINIMIZEBOX, WS_MAXIMIZEBOX); the one it does not ask for is shown
// disabled.
RECT CaptionBoxRect(const Window* w, LRESULT box);
// Whether the style asks for this caption box (the close box: WS_SYSMENU).
bool CaptionBoxEnabled(const Window* w, LRESULT box);
POINT WindowPointFromScreen(const Window* w, POINT screen);
LRESULT HitTest(Window* w, POINT screen);

void Frame3D(HDC dc, RECT r, int topLeft, int bottomRight);
void RaisedBox(HDC dc, RECT r);
// A one-pixel outline in a system colour.
void FrameSysColor(HDC dc, const RECT& r, int color);
// One caption box (HTCLOSE, HTMAXBUTTON, HTMINBUTTON) with its glyph, if the caption has it.
void DrawCaptionBox(HDC dc, const Window* w, LRESULT box);
void DrawScrollBar(HDC dc, const Window* w, int bar);
void SendScroll(HWND h, int bar, WORD code, int pos);

// Moving (SC_MOVE) and sizing (SC_SIZE) by mouse: a modal loop under the capture.
void TrackMoveSize(HWND h, LRESULT hit, POINT startScreen);
// A caption box (HTCLOSE, HTMAXBUTTON, HTMINBUTTON) acts on release inside it, as a button does:
// SC_CLOSE, SC_MAXIMIZE or SC_RESTORE, SC_MINIMIZE.
void TrackCaptionBox(HWND h, LRESULT box);

// The cursor of a hit-test code: the sizing arrows on a sizing frame, else the arrow.
HCURSOR CursorFor(LRESULT hit);

} // namespace user
