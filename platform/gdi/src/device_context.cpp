/*
 * Keeps device contexts, the objects selected into them and their drawing attributes, all on top
 * of in-memory bitmaps. Screen settings, extra system metrics and the window-DC provider are
 * process-wide statics read by ScreenFormat, GetDeviceCaps, GetSystemMetrics and GetClipBox. Each
 * DeviceContext holds one pen, brush, font and, for memory DCs, one bitmap, and counts each
 * selection on the object so that DeleteObject and SelectObject can refuse objects still in use.
 * GetCanvas turns a DC into a bitmap, an origin and clip rectangles in bitmap coordinates, which
 * the pixel and clip calls work from. Creation calls first ask faults::Fail under their API name
 * and return null when it says so.
 */
#include "device_context.h"

#include "font.h"

#include "platform/memory.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace gdi {
namespace {

// SetScreen replaces these settings wholesale; ScreenFormat, GetDeviceCaps, GetSystemMetrics and
// GetClipBox read them on each call.
ScreenSettings& ScreenState()
{
    static ScreenSettings settings;
    return settings;
}

// Filled by SetSystemMetric; GetSystemMetrics reads it for every index except the two screen sizes
// and returns 0 for indexes never set.
std::map<int, int>& ExtraMetrics()
{
    static std::map<int, int> metrics;
    return metrics;
}

// Returns a reference so SetWindowDCProvider can assign through it; while it is null, GetDC and
// ReleaseDC with a window return null and 0.
WindowDCProvider*& Provider()
{
    static WindowDCProvider* provider = nullptr;
    return provider;
}

// The 1 x 1 monochrome bitmap a memory DC starts with.
Bitmap* DefaultBitmap()
{
    // Built once and shared by every new memory DC; the stock flag makes DeleteObject keep it and
    // lets SelectObject put it in several DCs at once.
    static Bitmap* bitmap = [] {
        Bitmap* b = Bitmap::Create(1, 1, PixelFormat(1, 0, 0, 0, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}}),
                                   true, false, BI_RGB);
        b->stock = true;
        return b;
    }();
    return bitmap;
}

// Entries run red outermost and blue innermost, so index 1 is pure blue at 51. RGBQUAD stores blue
// first.
std::vector<RGBQUAD> StandardPalette()
{
    // A 6 x 6 x 6 colour cube and a ramp of greys: what an 8-bit screen offers.
    std::vector<RGBQUAD> palette;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette.push_back(RGBQUAD{BYTE(b * 51), BYTE(g * 51), BYTE(r * 51), 0});
    // The 40 greys fill indexes 216 to 255: index 216 gives 0, 235 gives 19 * 255 / 39 = 124, and
    // 255 gives 255.
    while (palette.size() < 256) {
        BYTE v = BYTE((palette.size() - 216) * 255 / 39);
        palette.push_back(RGBQUAD{v, v, v, 0});
    }
    return palette;
}

} // namespace

// A setting of 15 still gives 16-bit pixels, just with 5-5-5 masks instead of 5-6-5. Any value not
// listed, 1 included, falls back to black-and-white monochrome.
PixelFormat ScreenFormat()
{
    switch (ScreenState().bitsPerPixel) {
    case 32:
        return PixelFormat(32, 0, 0, 0, {});
    case 24:
        return PixelFormat(24, 0, 0, 0, {});
    case 16:
        return PixelFormat(16, 0xF800, 0x07E0, 0x001F, {});
    case 15:
        return PixelFormat(16, 0x7C00, 0x03E0, 0x001F, {});
    case 8:
        return PixelFormat(8, 0, 0, 0, StandardPalette());
    case 4:
        return PixelFormat(4, 0, 0, 0, {});
    default:
        return PixelFormat(1, 0, 0, 0, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}});
    }
}

void SetScreen(const ScreenSettings& settings) { ScreenState() = settings; }
ScreenSettings Screen() { return ScreenState(); }
void SetSystemMetric(int index, int value) { ExtraMetrics()[index] = value; }
void SetWindowDCProvider(WindowDCProvider* provider) { Provider() = provider; }

// Takes a rectangle in DC coordinates and adds the origin: with origin (10, 20), {0, 0, 1, 1}
// becomes {10, 20, 11, 21}. It then clamps to the bitmap and tells the target only when something
// is left.
void Canvas::Changed(RECT dcRect) const
{
    if (!target || !bitmap)
        return;
    RECT r{dcRect.left + origin.x, dcRect.top + origin.y, dcRect.right + origin.x, dcRect.bottom + origin.y};
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, bitmap->Width());
    r.bottom = std::min<LONG>(r.bottom, bitmap->Height());
    if (r.left < r.right && r.top < r.bottom)
        target->TargetChanged(r);
}

// Every DC starts with stock objects selected and counted. A memory DC also gets the shared 1 x 1
// bitmap, so GetCanvas always has a bitmap to measure.
DeviceContext::DeviceContext(Type type) : Object(Kind::DeviceContext), type(type)
{
    pen = StockPen(BLACK_PEN);
    brush = StockBrush(WHITE_BRUSH);
    font = StockFont(SYSTEM_FONT);
    pen->selections++;
    brush->selections++;
    font->selections++;
    if (type == Type::Memory) {
        bitmap = DefaultBitmap();
        bitmap->selections++;
    }
}

DeviceContext::~DeviceContext()
{
    // Only drops the counts; the selected objects themselves stay alive. Null slots are skipped.
    for (Object* o : {static_cast<Object*>(bitmap), static_cast<Object*>(pen), static_cast<Object*>(brush),
                      static_cast<Object*>(font)})
        if (o)
            o->selections--;
}

// Memory DCs see their whole bitmap at origin 0. Window DCs see the target's visible rectangles
// cut to the target bitmap and shifted by its origin. Screen DCs, and window DCs without a target
// or bitmap, fail. Any clip region, kept in DC coordinates, is moved by the origin and
// intersected; if either set step yields nothing, the clip is empty.
bool DeviceContext::GetCanvas(Canvas* canvas) const
{
    // Reset first so a canvas reused across calls carries no clip or origin from an earlier DC.
    canvas->clip.clear();
    canvas->target = target;
    canvas->origin = POINT{};
    std::vector<RECT> visible;
    if (type == Type::Memory) {
        canvas->bitmap = bitmap;
        visible.push_back(RECT{0, 0, bitmap->Width(), bitmap->Height()});
    } else if (type == Type::Window && target) {
        canvas->bitmap = Lookup<Bitmap>(target->TargetBitmap());
        if (!canvas->bitmap)
            return false;
        canvas->origin = target->TargetOrigin();
        RECT bounds{0, 0, canvas->bitmap->Width(), canvas->bitmap->Height()};
        for (const RECT& r : target->TargetVisibleRects()) {
            RECT c;
            if (IntersectRect(&c, &r, &bounds))
                visible.push_back(c);
        }
    } else {
        canvas->bitmap = nullptr;
        return false;
    }
    if (clipRegion) {
        RectSet clip = *clipRegion;
        clip.Offset(canvas->origin.x, canvas->origin.y);
        // Beyond the region bounds nothing is drawn rather than drawing outside the clip.
        std::optional<RectSet> visibleSet = RectSet::FromRects(visible);
        std::optional<RectSet> clipped =
            visibleSet ? RectSet::Combine(*visibleSet, clip, RectSet::Op::And) : std::nullopt;
        canvas->clip = clipped ? clipped->Rects() : std::vector<RECT>{};
    } else {
        canvas->clip = std::move(visible);
    }
    return true;
}

// DCs with no canvas, such as screen DCs, report the screen format.
PixelFormat DeviceContext::Format() const
{
    Canvas canvas;
    if (GetCanvas(&canvas))
        return canvas.bitmap->Format();
    return ScreenFormat();
}

int DeviceContext::BitsPerPixel() const { return Format().BitsPerPixel(); }

// Raises the new object's count before lowering the old one's, so reselecting the current object
// leaves its count as it was. Other kinds change nothing and give null. Checks on whether a bitmap
// may be selected belong to the caller.
Object* DeviceContext::Select(Object* object)
{
    Object* previous = nullptr;
    switch (object->kind()) {
    case Kind::Bitmap:
        previous = bitmap;
        bitmap = static_cast<Bitmap*>(object);
        break;
    case Kind::Pen:
        previous = pen;
        pen = static_cast<Pen*>(object);
        break;
    case Kind::Brush:
        previous = brush;
        brush = static_cast<Brush*>(object);
        break;
    case Kind::Font:
        previous = font;
        font = static_cast<Font*>(object);
        break;
    default:
        return nullptr;
    }
    object->selections++;
    if (previous)
        previous->selections--;
    return previous;
}

HDC CreateWindowDC(WindowTarget* target)
{
    if (!target || faults::Fail("GetDC"))
        return nullptr;
    auto* dc = MakeObject<DeviceContext>(DeviceContext::Type::Window);
    dc->target = target;
    return HandleOf(dc);
}

// The page must not be selected anywhere else. Select swaps out the shared default bitmap, and the
// stored caps are what GetDeviceCaps reports and DeleteDC calls back through.
HDC CreateDeviceDC(HBITMAP page, const DeviceCaps& caps)
{
    Bitmap* b = Lookup<Bitmap>(page);
    if (!b || b->selections > 0 || faults::Fail("CreateDC"))
        return nullptr;
    auto* dc = MakeObject<DeviceContext>(DeviceContext::Type::Memory);
    dc->Select(b);
    dc->caps = caps;
    return HandleOf(dc);
}

WindowTarget* WindowDCTarget(HDC dc)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    return d ? d->target : nullptr;
}

// Returns the canvas bitmap and, when asked, the origin that turns DC coordinates into coordinates
// in that bitmap.
HBITMAP DCBitmap(HDC dc, POINT* origin)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    Canvas canvas;
    if (!d || !d->GetCanvas(&canvas))
        return nullptr;
    if (origin)
        *origin = canvas.origin;
    return gdi::HandleOf(canvas.bitmap);
}

// Hands out the bitmap's own bits pointer along with the layout needed to read it: stride, masks
// and palette.
bool DescribeBitmap(HBITMAP handle, BitmapInfo* info)
{
    Bitmap* b = Lookup<Bitmap>(handle);
    if (!b || !info)
        return false;
    info->width = b->Width();
    info->height = b->Height();
    info->bitsPerPixel = b->Bpp();
    info->topDown = b->TopDown();
    info->dibSection = b->IsDibSection();
    info->stride = b->Stride();
    info->redMask = b->Format().RedMask();
    info->greenMask = b->Format().GreenMask();
    info->blueMask = b->Format().BlueMask();
    info->palette = b->Format().Palette();
    info->bits = b->Bits();
    return true;
}

// Reads in bitmap coordinates, with no clip or origin; a point outside the bitmap gives
// CLR_INVALID.
COLORREF BitmapPixel(HBITMAP handle, int x, int y)
{
    Bitmap* b = Lookup<Bitmap>(handle);
    if (!b || !b->Contains(x, y))
        return CLR_INVALID;
    return b->Format().ToColour(b->Get(x, y));
}

} // namespace gdi

using gdi::Bitmap;
using gdi::DeviceContext;
using gdi::Lookup;

// ---------------------------------------------------------------------------------------------
// Device contexts.

HDC GetDC(HWND window)
{
    // A non-null window always goes to the provider. A null window gives a screen DC, which has no
    // canvas, so pixel reads and writes on it return CLR_INVALID.
    if (window) {
        gdi::WindowDCProvider* provider = gdi::Provider();
        return provider ? provider->GetWindowDC(window) : nullptr;
    }
    if (faults::Fail("GetDC"))
        return nullptr;
    return gdi::HandleOf(gdi::MakeObject<DeviceContext>(DeviceContext::Type::Screen));
}

int ReleaseDC(HWND window, HDC dc)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    if (!d)
        return 0;
    // Window DCs go back to the provider. Screen DCs are destroyed here. Memory DCs are refused
    // with 0 and must be freed with DeleteDC.
    if (window || d->type == DeviceContext::Type::Window) {
        gdi::WindowDCProvider* provider = gdi::Provider();
        return provider ? provider->ReleaseWindowDC(window, dc) : 0;
    }
    if (d->type != DeviceContext::Type::Screen)
        return 0;
    gdi::DestroyObject(d);
    return 1;
}

HDC CreateCompatibleDC(HDC dc)
{
    // The given DC is only checked for validity. The new DC always starts on the shared monochrome
    // bitmap, whatever that DC holds.
    if (dc && !Lookup<DeviceContext>(dc))
        return nullptr;
    if (faults::Fail("CreateCompatibleDC"))
        return nullptr;
    return gdi::HandleOf(gdi::MakeObject<DeviceContext>(DeviceContext::Type::Memory));
}

BOOL DeleteDC(HDC dc)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    if (!d)
        return FALSE;
    // Copied before DestroyObject because d is gone afterwards. The callback receives the handle
    // value of the DC it has just lost.
    std::optional<gdi::DeviceCaps> caps = d->caps;
    gdi::DestroyObject(d);
    if (caps && caps->deleted)
        caps->deleted(dc, caps->deletedContext);
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    if (!d)
        return 0;
    const gdi::ScreenSettings& s = gdi::ScreenState();
    // Explicit caps win. Otherwise the screen settings fill in, and any field not set here keeps
    // its DeviceCaps default.
    gdi::DeviceCaps c;
    if (d->caps) {
        c = *d->caps;
    } else {
        c.width = s.width;
        c.height = s.height;
        c.bitsPerPixel = s.bitsPerPixel;
        c.planes = s.planes;
        c.dpiX = s.dpiX;
        c.dpiY = s.dpiY;
        c.technology = DT_RASDISPLAY;
    }
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return c.technology;
    case HORZRES:
        return c.width;
    case VERTRES:
        return c.height;
    case HORZSIZE:
        // Millimetres are pixels * 25.4 / dpi: 1920 pixels at 96 dpi gives 1920 * 254 / 960 = 508.
        // A dpi of 0 gives 0.
        return c.dpiX > 0 ? MulDiv(c.width, 254, c.dpiX * 10) : 0;
    case VERTSIZE:
        return c.dpiY > 0 ? MulDiv(c.height, 254, c.dpiY * 10) : 0;
    case BITSPIXEL:
        return c.bitsPerPixel;
    case PLANES:
        return c.planes;
    case NUMCOLORS:
        // Up to 8 bits the count is 2 to that power, so 8 gives 256; deeper formats give -1.
        return c.bitsPerPixel <= 8 ? (1 << c.bitsPerPixel) : -1;
    case RASTERCAPS:
        return c.rasterCaps;
    case LOGPIXELSX:
        return c.dpiX;
    case LOGPIXELSY:
        return c.dpiY;
    default:
        return 0;
    }
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
        return gdi::ScreenState().width;
    case SM_CYSCREEN:
        return gdi::ScreenState().height;
    default: {
        auto it = gdi::ExtraMetrics().find(index);
        return it == gdi::ExtraMetrics().end() ? 0 : it->second;
    }
    }
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    gdi::Object* o = gdi::LookupHandle(object);
    if (!d || !o)
        return nullptr;
    switch (o->kind()) {
    // A region is not kept as a selected object: it becomes the DC's clip, and the complexity code
    // comes back in place of a handle.
    case gdi::Kind::Region: {
        int result = SelectClipRgn(dc, static_cast<HRGN>(object));
        return reinterpret_cast<HGDIOBJ>(intptr_t(result));
    }
    case gdi::Kind::Bitmap: {
        auto* b = static_cast<Bitmap*>(o);
        // A bitmap lives in one memory DC at a time.
        if (d->type != DeviceContext::Type::Memory || (b->selections > 0 && d->bitmap != b && !b->stock))
            return nullptr;
        break;
    }
    case gdi::Kind::DeviceContext:
        return nullptr;
    default:
        break;
    }
    gdi::Object* previous = d->Select(o);
    return previous ? previous->handle : nullptr;
}

BOOL DeleteObject(HGDIOBJ object)
{
    gdi::Object* o = gdi::LookupHandle(object);
    // DCs must be freed through DeleteDC or ReleaseDC. Stock objects report success but survive.
    // An object still selected is refused, not destroyed.
    if (!o || o->kind() == gdi::Kind::DeviceContext)
        return FALSE;
    if (o->stock)
        return TRUE;
    // An object still selected into a device context stays alive.
    if (o->selections > 0)
        return FALSE;
    gdi::DestroyObject(o);
    return TRUE;
}

// These are the same instances the DeviceContext constructor selects, so a stock pen, brush or
// font from here counts as already selected.
HGDIOBJ GetStockObject(int index)
{
    switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH:
        return gdi::HandleOf(gdi::StockBrush(index));
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
        return gdi::HandleOf(gdi::StockPen(index));
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
        return gdi::HandleOf(gdi::StockFont(index));
    default:
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    if (!d)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return gdi::HandleOf(d->pen);
    case OBJ_BRUSH:
        return gdi::HandleOf(d->brush);
    case OBJ_FONT:
        return gdi::HandleOf(d->font);
    case OBJ_BITMAP:
        return gdi::HandleOf(d->bitmap);
    default:
        return nullptr;
    }
}

DWORD GetObjectType(HGDIOBJ object)
{
    gdi::Object* o = gdi::LookupHandle(object);
    if (!o)
        return 0;
    switch (o->kind()) {
    case gdi::Kind::Bitmap:
        return OBJ_BITMAP;
    case gdi::Kind::Pen:
        return OBJ_PEN;
    case gdi::Kind::Brush:
        return OBJ_BRUSH;
    case gdi::Kind::Font:
        return OBJ_FONT;
    case gdi::Kind::Region:
        return OBJ_REGION;
    case gdi::Kind::DeviceContext:
        // Only memory DCs report OBJ_MEMDC; screen and window DCs both report OBJ_DC.
        return static_cast<DeviceContext*>(o)->type == DeviceContext::Type::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

namespace {
// A null buffer asks for the size. A buffer too small gets nothing and 0. Otherwise the whole
// struct is copied.
template <class T> int CopyOut(const T& value, int size, LPVOID out)
{
    if (!out)
        return int(sizeof(T));
    if (size < int(sizeof(T)))
        return 0;
    std::memcpy(out, &value, sizeof(T));
    return int(sizeof(T));
}
} // namespace

int GetObjectA(HGDIOBJ object, int size, LPVOID out)
{
    gdi::Object* o = gdi::LookupHandle(object);
    if (!o)
        return 0;
    switch (o->kind()) {
    case gdi::Kind::Bitmap: {
        auto* b = static_cast<Bitmap*>(o);
        BITMAP bm;
        bm.bmType = 0;
        bm.bmWidth = b->Width();
        bm.bmHeight = b->Height();
        bm.bmWidthBytes = b->Stride();
        bm.bmPlanes = 1;
        bm.bmBitsPixel = WORD(b->Bpp());
        bm.bmBits = b->IsDibSection() ? b->Bits() : nullptr;
        // Non-DIB bitmaps always get a BITMAP. A DIB section also gets just the BITMAP when the
        // buffer is too small for a DIBSECTION, while a size query (null out) reports the
        // DIBSECTION size.
        if (!b->IsDibSection() || (out && size < int(sizeof(DIBSECTION))))
            return CopyOut(bm, size, out);
        DIBSECTION ds;
        ds.dsBm = bm;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = b->Width();
        // A negative height marks a top-down image: a top-down bitmap 100 rows high reports -100.
        ds.dsBmih.biHeight = b->TopDown() ? -b->Height() : b->Height();
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = WORD(b->Bpp());
        ds.dsBmih.biCompression = b->Compression();
        ds.dsBmih.biSizeImage = DWORD(b->Stride()) * DWORD(b->Height());
        ds.dsBmih.biClrUsed = b->Bpp() <= 8 ? DWORD(b->Format().Palette().size()) : 0;
        if (b->Compression() == BI_BITFIELDS) {
            ds.dsBitfields[0] = b->Format().RedMask();
            ds.dsBitfields[1] = b->Format().GreenMask();
            ds.dsBitfields[2] = b->Format().BlueMask();
        }
        return CopyOut(ds, size, out);
    }
    case gdi::Kind::Pen: {
        auto* p = static_cast<gdi::Pen*>(o);
        LOGPEN lp;
        lp.lopnStyle = UINT(p->style);
        // The pen width goes in x only; y stays 0.
        lp.lopnWidth = POINT{p->width, 0};
        lp.lopnColor = p->colour;
        return CopyOut(lp, size, out);
    }
    case gdi::Kind::Brush: {
        auto* b = static_cast<gdi::Brush*>(o);
        LOGBRUSH lb;
        lb.lbStyle = b->style;
        lb.lbColor = b->colour;
        return CopyOut(lb, size, out);
    }
    case gdi::Kind::Font:
        return CopyOut(static_cast<gdi::Font*>(o)->logfont, size, out);
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Bitmaps.

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset)
{
    (void)offset;
    if (bits)
        *bits = nullptr;
    // The section pointer is cleared first so it is null on every failure. Unknown DCs,
    // palette-index usage and file-mapping sections are refused.
    if ((dc && !Lookup<DeviceContext>(dc)) || usage != DIB_RGB_COLORS || section)
        return nullptr;
    gdi::PixelFormat format;
    DWORD compression = BI_RGB;
    if (!gdi::FormatFromInfo(info, &format, &compression))
        return nullptr;
    LONG height = info->bmiHeader.biHeight;
    // A zero height is refused, and so is the lowest LONG, whose negation would overflow.
    if (height == 0 || height == LONG(0x80000000))
        return nullptr;
    if (faults::Fail("CreateDIBSection"))
        return nullptr;
    // A negative height means top-down: the bitmap gets the absolute height and the top-down flag.
    Bitmap* b = Bitmap::Create(info->bmiHeader.biWidth, height < 0 ? -height : height, std::move(format), height < 0,
                               true, compression);
    if (b && bits)
        *bits = b->Bits();
    return gdi::HandleOf(b);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    if (!d || faults::Fail("CreateCompatibleBitmap"))
        return nullptr;
    // A memory DC passes on its own bitmap's format, so a fresh memory DC yields monochrome; other
    // DCs get the screen format.
    gdi::PixelFormat format = d->type == DeviceContext::Type::Memory ? d->bitmap->Format() : gdi::ScreenFormat();
    return gdi::HandleOf(Bitmap::Create(width, height, std::move(format), true, false, BI_RGB));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (planes != 1 || faults::Fail("CreateBitmap"))
        return nullptr;
    gdi::PixelFormat format;
    // Only 1, 16 (5-6-5), 24 and 32 bits per pixel are accepted; any other depth gives null.
    switch (bitsPerPixel) {
    case 1:
        format = gdi::PixelFormat(1, 0, 0, 0, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}});
        break;
    case 16:
        format = gdi::PixelFormat(16, 0xF800, 0x07E0, 0x001F, {});
        break;
    case 24:
    case 32:
        format = gdi::PixelFormat(int(bitsPerPixel), 0, 0, 0, {});
        break;
    default:
        return nullptr;
    }
    Bitmap* b = Bitmap::Create(width, height, std::move(format), true, false, BI_RGB);
    if (b && bits) {
        // Initial rows come top-down, each padded to a 2-byte boundary.
        size_t rowBytes = ((size_t(width) * bitsPerPixel + 15) / 16) * 2;
        size_t copy = (size_t(width) * bitsPerPixel + 7) / 8;
        for (int y = 0; y < height; ++y)
            std::memcpy(b->Row(y), static_cast<const BYTE*>(bits) + y * rowBytes, copy);
    }
    return gdi::HandleOf(b);
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    gdi::Canvas canvas;
    if (!d || !d->GetCanvas(&canvas))
        return CLR_INVALID;
    // DC coordinates become bitmap coordinates by adding the canvas origin, and the point must
    // pass the canvas's visibility check.
    int bx = x + canvas.origin.x, by = y + canvas.origin.y;
    if (!canvas.Visible(bx, by))
        return CLR_INVALID;
    return canvas.bitmap->Format().ToColour(canvas.bitmap->Get(bx, by));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    gdi::Canvas canvas;
    if (!d || !d->GetCanvas(&canvas))
        return CLR_INVALID;
    int bx = x + canvas.origin.x, by = y + canvas.origin.y;
    if (!canvas.Visible(bx, by))
        return CLR_INVALID;
    // The return is the stored value read back through the format, so it can differ from the
    // requested colour when the format has fewer colours.
    uint32_t v = canvas.bitmap->Format().FromColour(colour);
    canvas.bitmap->Put(bx, by, v);
    // Changed is given DC coordinates because it adds the origin itself.
    canvas.Changed(RECT{x, y, x + 1, y + 1});
    return canvas.bitmap->Format().ToColour(v);
}

BOOL GdiFlush() { return TRUE; }

// ---------------------------------------------------------------------------------------------
// Attributes.

namespace {
// Works for any DC field through a member pointer, converting both ways. An unknown DC leaves
// everything unchanged and returns the failure value.
template <class T, class V> V Exchange(HDC dc, T DeviceContext::*member, V value, V failure)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    if (!d)
        return failure;
    V previous = V(d->*member);
    d->*member = T(value);
    return previous;
}
template <class T, class V> V Read(HDC dc, T DeviceContext::*member, V failure)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    return d ? V(d->*member) : failure;
}
} // namespace

COLORREF SetTextColor(HDC dc, COLORREF c) { return Exchange(dc, &DeviceContext::textColour, c, CLR_INVALID); }
COLORREF GetTextColor(HDC dc) { return Read(dc, &DeviceContext::textColour, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF c) { return Exchange(dc, &DeviceContext::bkColour, c, CLR_INVALID); }
COLORREF GetBkColor(HDC dc) { return Read(dc, &DeviceContext::bkColour, CLR_INVALID); }
int SetBkMode(HDC dc, int mode)
{
    // The mode is checked before the DC is looked up, so an invalid mode gives 0 even for a valid
    // DC.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return Exchange(dc, &DeviceContext::bkMode, mode, 0);
}
int GetBkMode(HDC dc) { return Read(dc, &DeviceContext::bkMode, 0); }
int SetROP2(HDC dc, int mode)
{
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return Exchange(dc, &DeviceContext::rop2, mode, 0);
}
int GetROP2(HDC dc) { return Read(dc, &DeviceContext::rop2, 0); }
int SetStretchBltMode(HDC dc, int mode)
{
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return Exchange(dc, &DeviceContext::stretchMode, mode, 0);
}
int GetStretchBltMode(HDC dc) { return Read(dc, &DeviceContext::stretchMode, 0); }
UINT SetTextAlign(HDC dc, UINT align) { return Exchange(dc, &DeviceContext::textAlign, align, UINT(0xFFFFFFFF)); }
UINT GetTextAlign(HDC dc) { return Read(dc, &DeviceContext::textAlign, UINT(0xFFFFFFFF)); }

// ---------------------------------------------------------------------------------------------
// Clipping.

int SelectClipRgn(HDC dc, HRGN region)
{
    // A null region drops the clip entirely, so the whole canvas becomes visible again.
    DeviceContext* d = Lookup<DeviceContext>(dc);
    if (!d)
        return ERROR;
    if (!region) {
        d->clipRegion.reset();
        return SIMPLEREGION;
    }
    gdi::Region* r = Lookup<gdi::Region>(region);
    if (!r)
        return ERROR;
    // The DC keeps its own copy: the caller may change or delete the region afterwards.
    d->clipRegion = r->set;
    // Gives the complexity of the region as copied, which SelectObject also passes on.
    return gdi::RegionComplexity(r->set);
}

int GetClipBox(HDC dc, RECT* box)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    if (!d || !box)
        return ERROR;
    gdi::Canvas canvas;
    // A DC without a canvas, such as the screen DC, reports the whole screen as one rectangle.
    if (!d->GetCanvas(&canvas)) {
        const gdi::ScreenSettings& s = gdi::ScreenState();
        *box = RECT{0, 0, s.width, s.height};
        return SIMPLEREGION;
    }
    // The clip is banded already: its bounds and count say all that is asked.
    if (canvas.clip.empty()) {
        *box = RECT{};
        return NULLREGION;
    }
    // The union box is worked out in bitmap coordinates and then moved back by the origin. With
    // origin (100, 50) and the single rectangle {100, 50, 200, 150}, the box is {0, 0, 100, 100},
    // a simple region.
    RECT bounds = canvas.clip.front();
    for (const RECT& r : canvas.clip) {
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    *box = RECT{bounds.left - canvas.origin.x, bounds.top - canvas.origin.y, bounds.right - canvas.origin.x,
                bounds.bottom - canvas.origin.y};
    return canvas.clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
