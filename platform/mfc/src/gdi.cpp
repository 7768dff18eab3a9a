// Wrappers of device contexts and drawing objects.
#include "platform/mfc/gdi.h"

#include "platform/mfc/exception.h"
#include "platform/mfc/wnd.h"
#include "state.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {

// There is one temporary wrapper per handle, kept in the shared map and reused by later calls. A
// wrapper of the wrong kind first has its handle cleared, so that destroying it leaves the handle
// alone, and is then replaced by a wrapper of the requested kind.
template <class T> T* TempObject(HGDIOBJ handle)
{
    if (!handle)
        return nullptr;
    auto& temp = AfxState().tempObjects[handle];
    // IsKindOf also accepts subclasses, so a request for CGdiObject returns an existing typed
    // wrapper, such as a CPen, unchanged.
    if (!temp || !temp->IsKindOf(T::GetThisClass())) {
        if (temp)
            temp->m_hObject = nullptr;
        temp = std::make_unique<T>();
        temp->m_hObject = handle;
    }
    return static_cast<T*>(temp.get());
}

} // namespace

// A wrapper deletes the handle it holds when it is destroyed; Detach the handle first to keep it
// alive.
CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    // Attach fails for a null handle, and also when the wrapper already holds a handle.
    if (!object || m_hObject)
        return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // The wrapper is emptied before the delete, so it holds nothing afterwards even if the delete
    // fails.
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int size, LPVOID out) const { return ::GetObjectA(m_hObject, size, out); }

BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

// These constructors throw on failure instead of returning a status.
CPen::CPen(int style, int width, COLORREF colour)
{
    if (!CreatePen(style, width, colour))
        AfxThrowResourceException();
}

BOOL CPen::CreatePen(int style, int width, COLORREF colour) { return Attach(::CreatePen(style, width, colour)); }

CPen* CPen::FromHandle(HPEN pen) { return TempObject<CPen>(pen); }

CBrush::CBrush(COLORREF colour)
{
    if (!CreateSolidBrush(colour))
        AfxThrowResourceException();
}

BOOL CBrush::CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }

// The brush is a new solid brush with the colour the system has right now; it does not follow
// later changes to that colour.
BOOL CBrush::CreateSysColorBrush(int index) { return Attach(::CreateSolidBrush(::GetSysColor(index))); }

CBrush* CBrush::FromHandle(HBRUSH brush) { return TempObject<CBrush>(brush); }

BOOL CFont::CreateFontIndirect(const LOGFONTA* font) { return Attach(::CreateFontIndirectA(font)); }

BOOL CFont::CreatePointFont(int tenthsOfPoint, LPCSTR face, CDC* dc)
{
    // When no DC is given, the screen's DC is borrowed only to read the vertical resolution and is
    // released at once.
    HDC screen = dc ? dc->m_hDC : ::GetDC(nullptr);
    int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    if (!dc)
        ::ReleaseDC(nullptr, screen);
    LOGFONTA lf;
    // Tenths of a point become a negative pixel height, which asks for a character height. For
    // example 120 at 96 dpi gives -MulDiv(120,96,720) = -16. A resolution of 0 or less falls back
    // to 96.
    lf.lfHeight = -MulDiv(tenthsOfPoint, dpi > 0 ? dpi : 96, 720);
    if (face)
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
    return CreateFontIndirect(&lf);
}

CFont* CFont::FromHandle(HFONT font) { return TempObject<CFont>(font); }

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap) { return TempObject<CBitmap>(bitmap); }

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    return Attach(::CreateRectRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect) { return Attach(::CreateRectRgnIndirect(rect)); }

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode)
{
    return ::CombineRgn(*this, a ? HRGN(*a) : nullptr, b ? HRGN(*b) : nullptr, mode);
}

BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }

int CRgn::GetRgnBox(RECT* box) const { return ::GetRgnBox(*this, box); }

int CRgn::OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }

CRgn* CRgn::FromHandle(HRGN region) { return TempObject<CRgn>(region); }

// ---------------------------------------------------------------------------------------------
// CDC

CDC::~CDC()
{
    // A DC is deleted only if it was created through CreateCompatibleDC; borrowed or attached DCs
    // are left to their owners.
    if (owned_)
        DeleteDC();
}

CDC* CDC::FromHandle(HDC dc)
{
    if (!dc)
        return nullptr;
    // Each HDC gets a single wrapper, reused by later calls. Such a wrapper is never owned, so
    // destroying it does not delete the DC.
    auto& temp = AfxState().tempDCs[dc];
    if (!temp) {
        temp = std::make_unique<CDC>();
        temp->m_hDC = dc;
    }
    return temp.get();
}

BOOL CDC::Attach(HDC dc)
{
    if (!dc || m_hDC)
        return FALSE;
    m_hDC = dc;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC dc = m_hDC;
    m_hDC = nullptr;
    // Once the handle is given away, the wrapper no longer owns anything.
    owned_ = false;
    return dc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    if (m_hDC)
        return FALSE;
    m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
    // Ownership is set only when the DC was actually created.
    owned_ = m_hDC != nullptr;
    return m_hDC != nullptr;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    owned_ = false;
    return ::DeleteDC(Detach());
}

CPen* CDC::SelectObject(CPen* pen)
{
    // The previously selected object comes back as a temporary wrapper, so it can be selected
    // again later. A failed selection returns null, because TempObject turns a null handle into
    // null.
    return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr)));
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr)));
}

CFont* CDC::SelectObject(CFont* font)
{
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr)));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr)));
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }

CGdiObject* CDC::SelectStockObject(int index)
{
    return TempObject<CGdiObject>(::SelectObject(m_hDC, ::GetStockObject(index)));
}

int CDC::SelectClipRgn(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? HRGN(*region) : nullptr); }

int CDC::GetClipBox(RECT* box) const { return ::GetClipBox(m_hDC, box); }

COLORREF CDC::SetTextColor(COLORREF colour) { return ::SetTextColor(m_hDC, colour); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
COLORREF CDC::SetBkColor(COLORREF colour) { return ::SetBkColor(m_hDC, colour); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
int CDC::SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
int CDC::SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
UINT CDC::SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

// The position before the move is returned.
CPoint CDC::MoveTo(int x, int y)
{
    POINT old{};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
BOOL CDC::Rectangle(int left, int top, int right, int bottom) { return ::Rectangle(m_hDC, left, top, right, bottom); }

void CDC::FillRect(const RECT* rect, CBrush* brush) { ::FillRect(m_hDC, rect, brush ? HBRUSH(*brush) : nullptr); }

void CDC::FillSolidRect(const RECT* rect, COLORREF colour)
{
    // A brush is created and deleted on each call.
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(m_hDC, rect, brush);
    ::DeleteObject(brush);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, colour);
}

void CDC::FrameRect(const RECT* rect, CBrush* brush) { ::FrameRect(m_hDC, rect, brush ? HBRUSH(*brush) : nullptr); }

void CDC::Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    // Each edge is a 1-pixel line. The top and left edges in the top-left colour stop one pixel
    // short, and the right and bottom edges in the other colour run their full length. With x=0,
    // y=0, cx=10, cy=5, the top covers x 0..8 and the left covers y 0..3, while the right covers y
    // 0..4 at x 9 and the bottom covers x 0..9 at y 4.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

BOOL CDC::DrawEdge(RECT* rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }
void CDC::DrawFocusRect(const RECT* rect) { ::DrawFocusRect(m_hDC, rect); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF colour) { return ::SetPixel(m_hDC, x, y, colour); }
BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) { return ::PatBlt(m_hDC, x, y, width, height, rop); }

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop)
{
    return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xSrc, ySrc, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                     DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xSrc, ySrc, srcWidth, srcHeight, rop);
}

BOOL CDC::TextOut(int x, int y, LPCSTR text, int length) { return ::TextOutA(m_hDC, x, y, text, length); }

int CDC::DrawText(LPCSTR text, int length, RECT* rect, UINT format)
{
    return ::DrawText(m_hDC, text, length, rect, format);
}

CSize CDC::GetTextExtent(LPCSTR text, int length) const
{
    SIZE size{};
    ::GetTextExtentPoint32A(m_hDC, text, length, &size);
    return CSize(size);
}

BOOL CDC::GetTextMetrics(TEXTMETRICA* metrics) const { return ::GetTextMetricsA(m_hDC, metrics); }

// BeginPaint runs here and EndPaint in the destructor, so painting lasts for the object's
// lifetime. The window must not be null.
CPaintDC::CPaintDC(CWnd* wnd) : hwnd_(wnd->m_hWnd)
{
    if (!Attach(::BeginPaint(hwnd_, &m_ps)))
        AfxThrowResourceException();
}

CPaintDC::~CPaintDC()
{
    // Detaching first keeps the base destructor from touching a DC that EndPaint releases.
    Detach();
    ::EndPaint(hwnd_, &m_ps);
}

// A null window gives the screen's DC.
CClientDC::CClientDC(CWnd* wnd) : hwnd_(wnd ? wnd->m_hWnd : nullptr)
{
    if (!Attach(::GetDC(hwnd_)))
        AfxThrowResourceException();
}

CClientDC::~CClientDC() { ::ReleaseDC(hwnd_, Detach()); }

CWindowDC::CWindowDC(CWnd* wnd) : hwnd_(wnd ? wnd->m_hWnd : nullptr)
{
    // The DC covers the whole window, frame included. A null window gives the screen's DC.
    if (!Attach(hwnd_ ? ::GetWindowDC(hwnd_) : ::GetDC(nullptr)))
        AfxThrowResourceException();
}

CWindowDC::~CWindowDC() { ::ReleaseDC(hwnd_, Detach()); }
