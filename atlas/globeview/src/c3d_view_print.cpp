// C3dView: printing the globe on one page and copying the picture to the clipboard.
#include "globeview/c3d_view.h"

#include "globeview/globe_view_host.h"
#include "globeview/print_cancel_dlg.h"
#include "globeview/print_layout.h"
#include "platform/gdi_guards.h"
#include "platform/mfc/app.h"
#include "platform/print.h"
#include "platform/winuser.h"

namespace {

constexpr const char* kDocumentName = "Orbalith";

// The size of a surface, or false when it cannot be locked.
bool SurfaceSize(Surface* s, int* width, int* height)
{
    SurfaceLockInfo info{};
    // The surface is locked only to read its size and is unlocked at once.
    if (!s || !zeqlibLockSurface(s, &info)) {
        return false;
    }
    zeqlibUnlockSurface(s);
    *width = info.width;
    *height = info.height;
    return true;
}

HWND MainWindow()
{
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

// The print surface copied into a 24-bit bottom-up DIB section; null when any step fails.
HBITMAP CopyToDib(HWND view, Surface* s, int width, int height, BITMAPINFO* bmi, void** bits)
{
    *bmi = BITMAPINFO{};
    bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi->bmiHeader.biWidth = width;
    // A positive height makes the DIB bottom-up, with uncompressed 24-bit rows.
    bmi->bmiHeader.biHeight = height;
    bmi->bmiHeader.biPlanes = 1;
    bmi->bmiHeader.biBitCount = 24;
    bmi->bmiHeader.biCompression = BI_RGB;
    // The window DC serves only to create the DIB section and a compatible memory DC. It is
    // released before the surface DC is taken.
    gdi::WindowDC windowDC(view);
    if (!windowDC) {
        return nullptr;
    }
    gdi::OwnedBitmap dib(CreateDIBSection(windowDC.Get(), bmi, DIB_RGB_COLORS, bits, nullptr, 0));
    gdi::OwnedDC memory = dib ? gdi::OwnedDC::CompatibleWith(windowDC.Get()) : gdi::OwnedDC();
    windowDC.ReleaseNow();
    // Each step runs only if the one before worked. On any failure the guards free what was made
    // and null is returned.
    HDC surfaceDC = memory ? zeqlibGetDC(s) : nullptr;
    if (!surfaceDC) {
        return nullptr;
    }
    {
        // The guard deselects the bitmap when this block ends, before the surface DC is released
        // and the memory DC deleted.
        gdi::SelectGuard selected(memory.Get(), dib.Get());
        BitBlt(memory.Get(), 0, 0, width, height, surfaceDC, 0, 0, SRCCOPY);
    }
    zeqlibReleaseDC(s);
    memory.Reset();
    // The caller owns the returned bitmap, and bits points into it.
    return dib.Release();
}

} // namespace

// Line height is measured from caption1 alone. One caption sits on the rectangle's bottom edge;
// two are stacked with caption1 above, so with height 20 and bottom 800 they start at 760 and 780.
void C3dView::DrawCaption(CDC* dc, const RECT* rect)
{
    if (!dc || !rect) {
        return;
    }
    HDC hdc = dc->GetSafeHdc();
    SIZE size{};
    GetTextExtentPoint32(hdc, caption1.c_str(), int(caption1.size()), &size);
    const int height = size.cy;
    if (caption2.empty()) {
        TextOut(hdc, rect->left, rect->bottom - height, caption1.c_str(), int(caption1.size()));
    } else {
        TextOut(hdc, rect->left, rect->bottom - 2 * height, caption1.c_str(), int(caption1.size()));
        TextOut(hdc, rect->left, rect->bottom - height, caption2.c_str(), int(caption2.size()));
    }
}

// While the more-info panel shows, that panel is printed instead. Otherwise a fresh frame is
// rendered into an off-screen 565 surface as large as the window surface, copied to a DIB, and
// stretched onto one page with the captions.
void C3dView::OnFilePrint()
{
    GlobeViewHost& host = GetGlobeViewHost();
    if (host.MoreInfoVisible()) {
        host.PrintMoreInfo();
        return;
    }
    int width = 0;
    int height = 0;
    if (!SurfaceSize(scene.surface.get(), &width, &height)) {
        return;
    }
    globeview::SurfaceHandle printSurface(zeqlibCreateSurface(width, height, ZEQ_SURFACE_565, nullptr));
    if (!printSurface) {
        return;
    }
    // A whole globe prints on black; a fragment keeps its clear colour.
    const COLORREF configured = clearColor;
    if (!camera.fragmentOn) {
        clearColor = 0;
    }
    Render(printSurface.get());
    // Restored right after the render, so the window's next frame keeps the configured colour.
    clearColor = configured;
    BITMAPINFO bmi;
    void* bits = nullptr;
    gdi::OwnedBitmap dib(CopyToDib(m_hWnd, printSurface.get(), width, height, &bmi, &bits));
    // Once copied, the DIB bits are what gets printed, so the print surface is freed.
    printSurface.reset();
    if (!dib) {
        return;
    }

    HWND main = MainWindow();
    PRINTDLG pd;
    pd.hwndOwner = main;
    pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS;
    pd.nCopies = 1;
    pd.nFromPage = pd.nToPage = pd.nMinPage = pd.nMaxPage = 1;
    if (!PrintDlg(&pd) || !pd.hDC) {
        return;
    }
    gdi::OwnedDC printerDC(pd.hDC);
    HDC printer = printerDC.Get();
    // The picture goes to the printer as a bitmap, so a printer without RC_BITBLT gets an error
    // box instead.
    if (!(GetDeviceCaps(printer, RASTERCAPS) & RC_BITBLT)) {
        dib.Reset();
        printerDC.Reset();
        ::MessageBox(main, "Printer cannot display bitmaps.", "Device Error", MB_OK);
        return;
    }

    PrintCancelDlg& progress = PrintCancelDlgInstance();
    SetAbortProc(printer, PrintAbortProc);
    // Reset before the job, so a cancel left from an earlier print does not abort this one.
    progress.abortFlag = 0;
    CWnd* mainWnd = AfxGetMainWnd();
    BOOL shown = progress.CreateWindowFor(mainWnd);
    if (shown) {
        progress.ShowWindow(SW_SHOW);
    }
    // The main window stays disabled while printing and is enabled again below on every path past
    // this point.
    if (main) {
        ::EnableWindow(main, FALSE);
    }

    DOCINFO doc;
    doc.lpszDocName = kDocumentName;
    if (shown && StartDoc(printer, &doc) > 0) {
        // From here on the job is ended one way or the other, so none is left open.
        bool printed = false;
        if (StartPage(printer) > 0) {
            PrintLayout layout;
            if (ComputePrintLayout(GetDeviceCaps(printer, HORZRES), GetDeviceCaps(printer, VERTRES),
                                   GetDeviceCaps(printer, LOGPIXELSX), GetDeviceCaps(printer, LOGPIXELSY), width,
                                   height, &layout)) {
                const RECT& r = layout.picture;
                SetStretchBltMode(printer, COLORONCOLOR);
                StretchDIBits(printer, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, width, height, bits,
                              &bmi, DIB_RGB_COLORS, SRCCOPY);
                CDC dc;
                // Attach and Detach let DrawCaption draw through a CDC without the CDC owning the
                // printer DC.
                dc.Attach(printer);
                DrawCaption(&dc, &layout.captionBand);
                dc.Detach();
                printed = EndPage(printer) > 0;
            }
        }
        // The document is finished only when the page ended and no cancel was flagged. Otherwise
        // it is aborted.
        if (printed && !progress.abortFlag) {
            EndDoc(printer);
        } else {
            AbortDoc(printer);
        }
    }

    dib.Reset();
    if (main) {
        ::EnableWindow(main, TRUE);
    }
    if (progress.m_hWnd) {
        progress.DestroyWindow();
    }
}

void C3dView::OnEditCopy()
{
    GlobeViewHost& host = GetGlobeViewHost();
    if (host.MoreInfoVisible()) {
        host.CopyMoreInfo();
        return;
    }
    int width = 0;
    int height = 0;
    RenderIfStale();
    if (!m_hWnd || !SurfaceSize(scene.surface.get(), &width, &height)) {
        return;
    }
    gdi::WindowDC windowDC(m_hWnd);
    if (!windowDC) {
        return;
    }
    gdi::OwnedBitmap bitmap(CreateCompatibleBitmap(windowDC.Get(), width, height));
    gdi::OwnedDC memory = bitmap ? gdi::OwnedDC::CompatibleWith(windowDC.Get()) : gdi::OwnedDC();
    windowDC.ReleaseNow();
    HDC surfaceDC = memory ? zeqlibGetDC(scene.surface.get()) : nullptr;
    if (!surfaceDC) {
        return;
    }
    {
        gdi::SelectGuard selected(memory.Get(), bitmap.Get());
        // The picture as last drawn, border included; no new frame.
        BitBlt(memory.Get(), 0, 0, width, height, surfaceDC, 0, 0, SRCCOPY);
        // The captions go in white on a transparent background over the bottom of the copied
        // picture.
        SetTextColor(memory.Get(), RGB(255, 255, 255));
        SetBkMode(memory.Get(), TRANSPARENT);
        RECT whole{0, 0, width, height};
        CDC dc;
        dc.Attach(memory.Get());
        DrawCaption(&dc, &whole);
        dc.Detach();
        zeqlibReleaseDC(scene.surface.get());
    }
    // The memory DC is deleted, with the bitmap already deselected by the guard, before the bitmap
    // goes to the clipboard.
    memory.Reset();
    // If the clipboard cannot be opened, the guard frees the bitmap.
    if (!::OpenClipboard(m_hWnd)) {
        return;
    }
    ::EmptyClipboard();
    // The clipboard owns the bitmap from here on.
    ::SetClipboardData(CF_BITMAP, bitmap.Release());
    ::CloseClipboard();
}

void C3dView::OnUpdateEditCopy(CCmdUI* ui) { ui->Enable(scene.surface ? TRUE : FALSE); }
