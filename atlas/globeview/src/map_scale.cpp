// The scale bar: a monochrome bitmap drawn per frame and painted in the scale colour.
#include "globeview/map_scale.h"

#include "globeview/scale_bar_layout.h"
#include "platform/gdi_guards.h"

#include <cmath>
#include <cstring>

namespace {

// EnumFontFamilies calls this only for a family that matches the requested name, so being called
// at all means Tahoma exists; returning 0 stops the enumeration after that first match.
int FoundFamily(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM data)
{
    *reinterpret_cast<bool*>(data) = true;
    return 0;
}

void Fill(HDC dc, int left, int top, int right, int bottom, HBRUSH brush)
{
    RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
}

void Frame(HDC dc, int left, int top, int right, int bottom, HBRUSH brush)
{
    RECT r{left, top, right, bottom};
    FrameRect(dc, &r, brush);
}

// Pixel width of the text in the font currently selected into dc; stays 0 if the measurement
// fails, since size starts zeroed.
int TextWidth(HDC dc, const std::string& text)
{
    SIZE size{0, 0};
    GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &size);
    return size.cx;
}

// Every label is drawn on the top row of the bitmap (y = 0); the bar itself occupies the bottom of
// the bitmap.
void Text(HDC dc, int x, const std::string& text) { TextOut(dc, x, 0, text.c_str(), int(text.size())); }

} // namespace

CMapScale::~CMapScale()
{
    if (bitmap_)
        DeleteObject(bitmap_);
}

BOOL CMapScale::CreateBitmap(HDC dc, int widthMm, int heightMm)
{
    // Millimetres become pixels through tenths of a millimetre over 254 tenths per inch, e.g. 40
    // mm at 96 dpi gives MulDiv(96, 400, 254) = 151; 72 dpi stands in when the device reports
    // none.
    int dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    if (dpiX <= 0)
        dpiX = 72;
    if (dpiY <= 0)
        dpiY = 72;
    int width = MulDiv(dpiX, widthMm * 10, 254);
    int height = MulDiv(dpiY, heightMm * 10, 254);
    if (width <= 0 || height <= 0)
        return FALSE;
    HBITMAP bitmap = ::CreateBitmap(width, height, 1, 1, nullptr);
    if (!bitmap)
        return FALSE;
    // The old bitmap is deleted only after the new one exists, so a failed call keeps the previous
    // bitmap usable.
    if (bitmap_)
        DeleteObject(bitmap_);
    bitmap_ = bitmap;
    // Forgetting the last drawn scale forces the next Render to draw into the new, empty bitmap.
    shown_.reset();
    width_ = width;
    height_ = height;
    bool tahoma = false;
    EnumFontFamilies(dc, "Tahoma", FoundFamily, reinterpret_cast<LPARAM>(&tahoma));
    fontFace_ = tahoma ? "Tahoma" : "Arial";
    return TRUE;
}

void CMapScale::Render(HDC dc, double kmPerPixel, BOOL miles, BOOL rightAligned)
{
    if (!bitmap_)
        return;
    // The same scale gives the same bitmap (a scale that is no number is never taken as the same).
    if (shown_ && shown_->kmPerPixel == kmPerPixel && shown_->miles == miles && shown_->rightAligned == rightAligned)
        return;
    gdi::OwnedDC memory = gdi::OwnedDC::CompatibleWith(dc);
    if (!memory)
        return;
    gdi::SelectGuard selected(memory.Get(), bitmap_);
    // Clearing to all-zero bits means only what DrawScaleBar draws in white ends up set in the
    // one-bit bitmap.
    PatBlt(memory.Get(), 0, 0, width_, height_, BLACKNESS);
    DrawScaleBar(memory.Get(), kmPerPixel, width_, height_, miles, rightAligned);
    // The scale is recorded only after drawing; an early return above leaves the previous record,
    // so the next call tries again.
    shown_ = Drawn{kmPerPixel, miles, rightAligned};
}

void CMapScale::DrawScaleBar(HDC dc, double kmPerPixel, int w, int h, BOOL miles, BOOL rightAligned) const
{
    // f is units (km or miles) per pixel, so w * f is the bitmap width in units; e.g. w = 200, f =
    // 0.5 gives 100, ChooseScaleBarStep returns step 50, count 2, and length = 2 * 50 / 0.5 = 200
    // px.
    double f = miles ? kmPerPixel * kMilesPerKilometre : kmPerPixel;
    auto step = ChooseScaleBarStep(w * f);
    if (!step || !std::isfinite(f) || !(f > 0))
        return;
    double s = step->step;
    int n = step->count;
    double length = n * s / f;
    if (!(length >= 0) || length > w)
        length = w;
    int o = int(length);
    // m is a quarter of the height: the bar fills the bottom quarter, ticks rise up to one more
    // quarter above it, and the labels sit above them.
    int m = h / 4;
    int left = rightAligned ? w - o : 0;
    int right = left + o;
    int top = h - m;

    // White is the set bit in the monochrome bitmap, so text and outlines are drawn in white and
    // later take the scale colour in Blit.
    COLORREF oldColour = SetTextColor(dc, 0xFFFFFF);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    gdi::OwnedBrush whiteBrush(CreateSolidBrush(0xFFFFFF));
    HBRUSH white = whiteBrush.Get();
    LOGFONTA lf{};
    // A negative lfHeight asks GDI for a character height, here a third of the bitmap height.
    lf.lfHeight = h / -3;
    // lf is zero-initialised and at most LF_FACESIZE - 1 characters are copied, so the face name
    // keeps its terminator.
    std::strncpy(lf.lfFaceName, fontFace_.empty() ? "Arial" : fontFace_.c_str(), LF_FACESIZE - 1);
    gdi::OwnedFont font(CreateFontIndirect(&lf));
    gdi::SelectGuard selectFont(dc, font.Get());

    Frame(dc, left, top, right, h, white);
    Frame(dc, left, top - m, left + 1, top, white);
    Frame(dc, right - 1, top - m, right, top, white);
    Text(dc, left, miles ? "miles" : "km");

    auto centred = [&](int x, double value) {
        std::string label = FormatScaleNumber(value);
        Text(dc, x - TextWidth(dc, label) / 2, label);
    };
    // Two segments get a half-height middle tick and a filled left half; three get ticks at the
    // thirds and filled outer thirds; otherwise four segments alternate filled and empty with a
    // full-height centre tick.
    if (n == 2) {
        Frame(dc, left + o / 2 - 1, top - m / 2, left + o / 2, top, white);
        Fill(dc, left, top, left + o / 2, h, white);
        centred(left + o / 2, s);
    } else if (n == 3) {
        Frame(dc, left + o / 3 - 1, top - m / 2, left + o / 3, top, white);
        Frame(dc, right - o / 3, top - m / 2, right - o / 3 + 1, top, white);
        Fill(dc, left, top, left + o / 3, h, white);
        Fill(dc, right - o / 3, top, right, h, white);
        centred(left + o / 3, s);
        centred(left + (2 * o) / 3, 2 * s);
    } else {
        Frame(dc, left + o / 4 - 1, top - m / 2, left + o / 4, top, white);
        Frame(dc, left + o / 2 + o / 4 - 1, top - m / 2, left + o / 2 + o / 4, top, white);
        Frame(dc, left + o / 2, top - m, left + o / 2 + 1, top, white);
        Fill(dc, left, top, left + o / 4, h, white);
        Fill(dc, left + o / 2, top, left + o / 2 + o / 4, h, white);
        centred(left + o / 2, 2 * s);
    }
    // The total n * s is right-aligned to the bar's end, the unit name sits at its left end.
    std::string end = FormatScaleNumber(n * s);
    Text(dc, left + o - TextWidth(dc, end), end);

    // Only text colour and background mode need restoring by hand; the font selection, font and
    // brush are released by their guards.
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
}

void CMapScale::Blit(HDC dc, int x, int y, COLORREF colour) const
{
    if (!bitmap_)
        return;
    gdi::OwnedDC memory = gdi::OwnedDC::CompatibleWith(dc);
    if (!memory)
        return;
    gdi::OwnedBrush brush(CreateSolidBrush(colour));
    gdi::SelectGuard source(memory.Get(), bitmap_);
    // The colour brush is selected into the target because BitBlt takes its pattern from the
    // destination DC; both guards restore the selections on return.
    gdi::SelectGuard paint(dc, brush.Get());
    BitBlt(dc, x, y, width_, height_, memory.Get(), 0, 0, kPaintWhiteRop);
}
