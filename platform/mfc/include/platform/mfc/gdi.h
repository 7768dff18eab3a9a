// Wrappers of the graphics layer's objects: device contexts (CDC, CPaintDC, CClientDC, CWindowDC),
// pens, brushes, fonts, bitmaps and regions. Objects own their handle and delete it when destroyed;
// FromHandle gives a temporary wrapper that owns nothing.
#pragma once

#include "platform/mfc/object.h"
#include "platform/mfc/string.h"
#include "platform/mfc/types.h"
#include "platform/winuser.h"

class CWnd;

class CGdiObject : public CObject {
    DECLARE_DYNCREATE(CGdiObject)
public:
    CGdiObject() = default;
    ~CGdiObject() override;
    // The wrapped handle, null when the object holds nothing; the conversion operators and
    // GetSafeHandle all return it as it stands.
    HGDIOBJ m_hObject = nullptr;
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int size, LPVOID out) const;
    BOOL CreateStockObject(int index);
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    // The constructor throws where CreatePen instead returns FALSE, so code that wants to test for
    // failure should default-construct and call CreatePen.
    CPen(int style, int width, COLORREF colour); // throws CResourceException when it cannot be made
    BOOL CreatePen(int style, int width, COLORREF colour);
    // The cast does not check that the held object really is a pen; it only reinterprets
    // m_hObject.
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN pen);
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour); // throws CResourceException when it cannot be made
    BOOL CreateSolidBrush(COLORREF colour);
    BOOL CreateSysColorBrush(int index);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH brush);
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    BOOL CreateFontIndirect(const LOGFONTA* font);
    // The size is in tenths of a point, so 120 asks for a 12-point font.
    BOOL CreatePointFont(int tenthsOfPoint, LPCSTR face, class CDC* dc = nullptr);
    // Returns GetObject's result after filling `font` with sizeof(LOGFONTA) bytes of the font's
    // description.
    int GetLogFont(LOGFONTA* font) const { return GetObject(sizeof(LOGFONTA), font); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT font);
};

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
    // Like GetLogFont: GetObject with sizeof(BITMAP) fills `out`.
    int GetBitmap(BITMAP* out) const { return GetObject(sizeof(BITMAP), out); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP bitmap);
};

class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT* rect);
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    BOOL PtInRegion(int x, int y) const;
    int GetRgnBox(RECT* box) const;
    int OffsetRgn(int dx, int dy);
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN region);
};

// Not a CGdiObject: it holds a device context in m_hDC, and the graphics objects are selected into
// it.
class CDC : public CObject {
    DECLARE_DYNCREATE(CDC)
public:
    CDC() = default;
    ~CDC() override; // deletes a DC it created (CreateCompatibleDC)
    HDC m_hDC = nullptr;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    static CDC* FromHandle(HDC dc);
    BOOL Attach(HDC dc);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    // Selection: the previous object as a temporary wrapper.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // The raw-handle overload returns the previous handle itself rather than a wrapper.
    HGDIOBJ SelectObject(HGDIOBJ object);
    CGdiObject* SelectStockObject(int index);
    int SelectClipRgn(CRgn* region);
    int GetClipBox(RECT* box) const;

    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int SetROP2(int mode);
    int SetStretchBltMode(int mode);
    UINT SetTextAlign(UINT align);
    int GetDeviceCaps(int index) const;

    CPoint MoveTo(int x, int y);
    // The POINT overloads forward to the coordinate versions, so subclasses need only handle the
    // x, y forms.
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Polyline(const POINT* points, int count);
    BOOL Rectangle(int left, int top, int right, int bottom);
    // `rect` is dereferenced, so it must not be null; its four edges are passed as left, top,
    // right, bottom.
    BOOL Rectangle(const RECT* rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
    void FillRect(const RECT* rect, CBrush* brush);
    void FillSolidRect(const RECT* rect, COLORREF colour);
    // Here the rectangle is given as origin and size, not as corners: (10, 20, 30, 40) covers x 10
    // to 40 and y 20 to 60.
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
    void FrameRect(const RECT* rect, CBrush* brush);
    void Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight);
    // The same origin-and-size form as FillSolidRect(x, y, cx, cy).
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    BOOL DrawEdge(RECT* rect, UINT edge, UINT flags);
    void DrawFocusRect(const RECT* rect);
    COLORREF GetPixel(int x, int y) const;
    COLORREF SetPixel(int x, int y, COLORREF colour);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                    DWORD rop);

    BOOL TextOut(int x, int y, LPCSTR text, int length);
    // The length comes from GetLength, so the whole CString is drawn, not only the part before an
    // embedded NUL.
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
    int DrawText(LPCSTR text, int length, RECT* rect, UINT format);
    // Forwards with the string's full length; `rect` and `format` pass through unchanged.
    int DrawText(const CString& text, RECT* rect, UINT format) { return DrawText(text, text.GetLength(), rect, format); }
    CSize GetTextExtent(LPCSTR text, int length) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    BOOL GetTextMetrics(TEXTMETRICA* metrics) const;

protected:
    bool owned_ = false; // made by CreateCompatibleDC: deleted with the object
};

// BeginPaint/EndPaint for the window's WM_PAINT.
class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    // The paint structure for this paint pass, zeroed until the constructor fills it.
    PAINTSTRUCT m_ps{};

private:
    // The window is kept so that the destructor can end the paint on the same window it began on.
    HWND hwnd_ = nullptr;
};

// GetDC/ReleaseDC of the client area (CClientDC) or whole window (CWindowDC).
class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    // The window is kept so that the destructor can give the DC back to it.
    HWND hwnd_ = nullptr;
};

// Differs from CClientDC only in covering the whole window rather than the client area.
class CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

private:
    // The window is kept so that the destructor can give the DC back to it.
    HWND hwnd_ = nullptr;
};
