// The graphics layer's own controls beside the platform calls of wingdi.h: the virtual screen,
// the hook through which the window manager hands out window device contexts, and the built-in
// bitmap font that tests select so that text pixels are the same on every machine.
#pragma once

#include "platform/wingdi.h"

#include <string>
#include <vector>

namespace gdi {

// ---------------------------------------------------------------------------------------------
// The virtual screen that GetDC(nullptr), GetDeviceCaps and GetSystemMetrics describe.
struct ScreenSettings {
    int width = 1024;
    int height = 768;
    int bitsPerPixel = 32;
    int planes = 1;
    int dpiX = 96;
    int dpiY = 96;
};
void SetScreen(const ScreenSettings& settings);
ScreenSettings Screen();
// Further GetSystemMetrics answers, set by the window manager (scroll bar sizes and the like).
void SetSystemMetric(int index, int value);

// ---------------------------------------------------------------------------------------------
// Window device contexts. The window manager implements a target per window: the DC draws into
// the target's bitmap, with the DC's (0, 0) at the target's origin and every pixel clipped to the
// target's visible area. The DC asks the target again before every drawing call, so a window may
// move or resize while a DC of it is out.
class WindowTarget {
public:
    virtual ~WindowTarget() = default;
    // The bitmap the window draws into; null when it has none (drawing then does nothing).
    virtual HBITMAP TargetBitmap() = 0;
    // Position of the DC's (0, 0) in the bitmap.
    virtual POINT TargetOrigin() = 0;
    // The visible area in bitmap coordinates, as rectangles that do not overlap.
    virtual std::vector<RECT> TargetVisibleRects() = 0;
    // Pixels inside this bitmap rectangle have changed (a display backend repaints them).
    virtual void TargetChanged(const RECT& bitmapRect) { (void)bitmapRect; }
};

// A DC that draws into target; the caller keeps target alive until the DC is deleted (DeleteDC).
HDC CreateWindowDC(WindowTarget* target);
// The target of a window DC, null for any other DC.
WindowTarget* WindowDCTarget(HDC dc);

// GetDC and ReleaseDC with a window go to the window manager's provider.
class WindowDCProvider {
public:
    virtual ~WindowDCProvider() = default;
    virtual HDC GetWindowDC(HWND window) = 0;
    virtual int ReleaseWindowDC(HWND window, HDC dc) = 0;
};
void SetWindowDCProvider(WindowDCProvider* provider);

// A DC that draws into `page` and describes itself with its own capabilities instead of the
// screen's: how a printer's page is drawn at printer resolution. The page stays selected until
// DeleteDC; the caller deletes the page afterwards.
struct DeviceCaps {
    int width = 0;  // HORZRES
    int height = 0; // VERTRES
    int bitsPerPixel = 24;
    int planes = 1;
    int dpiX = 300;
    int dpiY = 300;
    int technology = DT_RASPRINTER;
    int rasterCaps = RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    // Called by DeleteDC once the DC is gone (its objects deselected), with the DC's old handle, so
    // the device's owner can end its job and free the page and fonts it made.
    void (*deleted)(HDC dc, void* context) = nullptr;
    void* deletedContext = nullptr;
};
HDC CreateDeviceDC(HBITMAP page, const DeviceCaps& caps);

// The bitmap selected into a DC (a memory DC's bitmap, a window DC's target bitmap), and the
// offset of the DC's (0, 0) in it. Null for the screen DC, which has no pixels.
HBITMAP DCBitmap(HDC dc, POINT* origin = nullptr);

// ---------------------------------------------------------------------------------------------
// Bitmaps seen from outside: tests and the picture readers and writers.
struct BitmapInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    bool topDown = false;                           // first row in memory is the top row
    bool dibSection = false;                        // made by CreateDIBSection
    LONG stride = 0;                                // bytes per row (padded to 4)
    DWORD redMask = 0, greenMask = 0, blueMask = 0; // 16 and 32 bits per pixel
    std::vector<RGBQUAD> palette;                   // 1, 4 and 8 bits per pixel
    BYTE* bits = nullptr;                           // first row in memory
};
bool DescribeBitmap(HBITMAP bitmap, BitmapInfo* info);
// The colour of one pixel (x, y from the top-left), CLR_INVALID outside the bitmap.
COLORREF BitmapPixel(HBITMAP bitmap, int x, int y);

// ---------------------------------------------------------------------------------------------
// Large transfers. One-to-one copies and solid fills of at least a threshold of pixels share their
// rows among a few helper threads (ATLAS_GDI_THREADS=1 keeps them on the calling thread).
// Tests: from now on share transfers of at least `threshold` pixels, in pieces of about
// `piecePixels` pixels (whole rows, at least one), so that small bitmaps take the shared path;
// zero for either puts back its default.
void SetTransferSharing(long long threshold, long long piecePixels);
// Threads a shared transfer runs on (the calling thread counted); transfers whose rows were shared
// (split into pieces for the helpers) and pieces the helpers did, since the process started.
struct TransferSharingCounts {
    int threads = 1;
    long long sharedTransfers = 0;
    long long piecesByHelpers = 0;
};
TransferSharingCounts TransferSharingSoFar();

// ---------------------------------------------------------------------------------------------
// Fonts. The face name of the built-in fixed-metric bitmap font (8 x 13 cells, ascent 10): a
// LOGFONT that names it always gets it, whatever the height.
constexpr const char* kBuiltinFontFace = "Atlas Fixed";
// The font file fontconfig picked for a LOGFONT face, or empty for the built-in font.
std::string FontFileFor(HFONT font);
std::string MappedFamily(const char* face);

// Live objects of each kind, for leak checks in tests.
int LiveObjectCount();

} // namespace gdi
