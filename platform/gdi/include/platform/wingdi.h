// Records, constants and calls of the graphics device interface as the system's code uses them.
// Handles are pointers to this layer's own objects; every call checks that a handle names a live
// object of the right kind and fails (0, null, FALSE) instead of touching anything else.
#pragma once

#include "platform/windef.h"

// Window handles belong to the window manager; the graphics layer only passes them through.
struct HWND__;
using HWND = HWND__*;

namespace gdi {
// Only declared here. Each typed handle below is a pointer to one of these, so passing an HBITMAP
// where an HDC is asked for fails to compile, while HGDIOBJ, a void pointer, takes any of them.
class DeviceContext;
class Bitmap;
class Pen;
class Brush;
class Font;
class Region;
} // namespace gdi

using HDC = gdi::DeviceContext*;
using HBITMAP = gdi::Bitmap*;
using HPEN = gdi::Pen*;
using HBRUSH = gdi::Brush*;
using HFONT = gdi::Font*;
using HRGN = gdi::Region*;
using HGDIOBJ = void*; // any of the above (not a device context)
using HPALETTE = void*;

// ---------------------------------------------------------------------------------------------
// Device-independent bitmaps. File and header records keep their exact byte layout.

#pragma pack(push, 1)
struct BITMAPFILEHEADER {
    WORD bfType = 0; // "BM"
    DWORD bfSize = 0;
    WORD bfReserved1 = 0;
    WORD bfReserved2 = 0;
    // Byte offset from the start of the file to the first pixel, past the headers and any colour
    // table.
    DWORD bfOffBits = 0;
};
#pragma pack(pop)
// With pack(1) the DWORD bfSize sits at offset 2 instead of being aligned to 4. Without the
// packing the record would take 16 bytes, and every field after bfType would be misplaced when a
// file header is read into it.
static_assert(sizeof(BITMAPFILEHEADER) == 14);

// FormatFromInfo rejects any biSize below 40, so it never accepts a BITMAPINFO that begins with
// this 12-byte core header.
struct BITMAPCOREHEADER {
    DWORD bcSize = 12;
    WORD bcWidth = 0;
    WORD bcHeight = 0;
    WORD bcPlanes = 1;
    WORD bcBitCount = 0;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12);

// FormatFromInfo needs biPlanes 1 and a biSize of at least 40. It accepts only BI_RGB at 1, 4, 8,
// 16, 24 or 32 bits, or BI_BITFIELDS at 16 or 32 bits; the RLE compressions are refused.
struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0; // positive: bottom-up rows; negative: top-down
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    // StretchDIBits and SetDIBitsToDevice do not read this field. They copy the new bitmap's
    // stride times its height from the caller's bits, so the buffer must hold that many bytes
    // whatever this says.
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    // For 1, 4 and 8 bits, zero means the full table of 1 << biBitCount entries, and a larger
    // count is cut to that. Example: at 4 bits, biClrUsed 0 reads 16 RGBQUADs, and biClrUsed 20
    // still reads 16.
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct CIEXYZ {
    LONG ciexyzX = 0, ciexyzY = 0, ciexyzZ = 0;
};
struct CIEXYZTRIPLE {
    CIEXYZ ciexyzRed, ciexyzGreen, ciexyzBlue;
};

// bV4RedMask lies at byte 40, which is where FormatFromInfo reads BI_BITFIELDS masks, so a V4
// header's masks are read in place. A colour table is read from byte 108, just past this header.
struct BITMAPV4HEADER {
    DWORD bV4Size = 108;
    LONG bV4Width = 0;
    LONG bV4Height = 0;
    WORD bV4Planes = 1;
    WORD bV4BitCount = 0;
    DWORD bV4V4Compression = 0;
    DWORD bV4SizeImage = 0;
    LONG bV4XPelsPerMeter = 0;
    LONG bV4YPelsPerMeter = 0;
    DWORD bV4ClrUsed = 0;
    DWORD bV4ClrImportant = 0;
    DWORD bV4RedMask = 0;
    DWORD bV4GreenMask = 0;
    DWORD bV4BlueMask = 0;
    DWORD bV4AlphaMask = 0;
    DWORD bV4CSType = 0;
    CIEXYZTRIPLE bV4Endpoints;
    DWORD bV4GammaRed = 0;
    DWORD bV4GammaGreen = 0;
    DWORD bV4GammaBlue = 0;
};
static_assert(sizeof(BITMAPV4HEADER) == 108);

// The first 108 bytes match the V4 layout, so the masks are likewise read from byte 40. A colour
// table is read from byte 124, after the whole header.
struct BITMAPV5HEADER {
    DWORD bV5Size = 124;
    LONG bV5Width = 0;
    LONG bV5Height = 0;
    WORD bV5Planes = 1;
    WORD bV5BitCount = 0;
    DWORD bV5Compression = 0;
    DWORD bV5SizeImage = 0;
    LONG bV5XPelsPerMeter = 0;
    LONG bV5YPelsPerMeter = 0;
    DWORD bV5ClrUsed = 0;
    DWORD bV5ClrImportant = 0;
    DWORD bV5RedMask = 0;
    DWORD bV5GreenMask = 0;
    DWORD bV5BlueMask = 0;
    DWORD bV5AlphaMask = 0;
    DWORD bV5CSType = 0;
    CIEXYZTRIPLE bV5Endpoints;
    DWORD bV5GammaRed = 0;
    DWORD bV5GammaGreen = 0;
    DWORD bV5GammaBlue = 0;
    DWORD bV5Intent = 0;
    DWORD bV5ProfileData = 0;
    DWORD bV5ProfileSize = 0;
    DWORD bV5Reserved = 0;
};
static_assert(sizeof(BITMAPV5HEADER) == 124);

// Blue comes first in memory. bmiColors, and the table FormatFromInfo copies into a palette, are
// arrays of these.
struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};
// Three bytes with no padding, the layout of one 24-bit pixel.
struct RGBTRIPLE {
    BYTE rgbtBlue = 0;
    BYTE rgbtGreen = 0;
    BYTE rgbtRed = 0;
};

// The header followed by the colour table (or the three bit-field masks). Callers that need more
// than one entry allocate the record with room for them, as the platform's callers always did.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // One entry is declared, yet FormatFromInfo reads up to 1 << biBitCount entries starting just
    // past biSize. For BI_BITFIELDS it reads three DWORD masks at byte 40.
    RGBQUAD bmiColors[1];
};

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

// Bytes in one row of a bitmap: rows are padded to 4 bytes.
constexpr LONG DibRowBytes(LONG width, int bitsPerPixel)
{
    // The product is taken in 64 bits, so width times depth cannot overflow int before the
    // division. Example: width 3 at 24 bits is 72 bits, and (72 + 31) / 32 = 3 words, 12 bytes;
    // width 10 at 1 bit gives 41 / 32 = 1 word, 4 bytes.
    return LONG(((int64_t(width) * bitsPerPixel + 31) / 32) * 4);
}

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 0;
    LPVOID bmBits = nullptr;
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3] = {0, 0, 0};
    HANDLE dshSection = nullptr;
    DWORD dsOffset = 0;
};

// ---------------------------------------------------------------------------------------------
// Pens, brushes, fonts, regions, text.

struct LOGPEN {
    UINT lopnStyle = 0;
    POINT lopnWidth;
    COLORREF lopnColor = 0;
};

struct LOGBRUSH {
    UINT lbStyle = 0;
    COLORREF lbColor = 0;
    uintptr_t lbHatch = 0;
};

constexpr int LF_FACESIZE = 32;
struct LOGFONTA {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    CHAR lfFaceName[LF_FACESIZE] = {};
};
using LOGFONT = LOGFONTA;

struct TEXTMETRICA {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 0;
    LONG tmDigitizedAspectY = 0;
    BYTE tmFirstChar = 0;
    BYTE tmLastChar = 0;
    BYTE tmDefaultChar = 0;
    BYTE tmBreakChar = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};
using TEXTMETRIC = TEXTMETRICA;

struct ENUMLOGFONTA {
    LOGFONTA elfLogFont;
    BYTE elfFullName[64] = {};
    BYTE elfStyle[32] = {};
};
using ENUMLOGFONT = ENUMLOGFONTA;

// Called once per family found; returning 0 stops the enumeration.
using FONTENUMPROCA = int (*)(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD fontType, LPARAM data);
using FONTENUMPROC = FONTENUMPROCA;

struct RGNDATAHEADER {
    DWORD dwSize = 32;
    DWORD iType = 1; // RDH_RECTANGLES
    DWORD nCount = 0;
    DWORD nRgnSize = 0;
    RECT rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);
struct RGNDATA {
    RGNDATAHEADER rdh;
    // Declared with one byte; nCount RECTs follow the header, so the record is allocated with room
    // for them.
    char Buffer[1];
};
constexpr DWORD RDH_RECTANGLES = 1;

struct XFORM {
    // The defaults form the identity transform: unit diagonal, no shear, no offset.
    float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
};

// ---------------------------------------------------------------------------------------------
// Constants.

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// Object types (GetObjectType).
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
constexpr DWORD OBJ_MEMDC = 10;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

// Brush styles.
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;

// Binary raster operations (SetROP2).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Ternary raster operations: bits 16..23 are the truth table over pattern, source and destination.
constexpr DWORD SRCCOPY = 0x00CC0020;
// SRCCOPY above carries 0xCC in bits 16..23. A transfer with that code, equal sizes on both sides
// and no mirroring is done as a straight row copy or conversion.
constexpr DWORD SRCPAINT = 0x00EE0086;
// The blit loop evaluates 0x88 (this code), 0xEE (SRCPAINT) and 0x66 (SRCINVERT) directly, as
// source AND, OR and XOR destination. Any other code goes through the general ternary evaluation.
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
// A code reads the destination when ((code >> 1) ^ code) & 0x55 is non-zero. PATCOPY 0xF0 gives
// 0x88 & 0x55 = 0, so a pattern-only transfer fills one constant value. PATINVERT 0x5A gives 0x77
// & 0x55, so it reads every pixel.
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Stretch modes.
constexpr int BLACKONWHITE = 1;
// Only when shrinking, BLACKONWHITE ANDs the raw source pixels under one destination pixel and
// WHITEONBLACK ORs them. COLORONCOLOR and HALFTONE take the single pixel under the centre.
// Example: 4 source columns onto 2, destination column 0 combines columns 0 and 1 but samples only
// column 1.
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
constexpr int STRETCH_ORSCANS = WHITEONBLACK;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// Text alignment.
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
// TA_CENTER (6) contains the TA_RIGHT bit, and TA_BASELINE (24) contains the TA_BOTTOM bit.
// Testing alignment therefore needs the whole field compared, not one bit ANDed.
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// Device capabilities.
constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_BITMAP64 = 0x0008;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_STRETCHDIB = 0x2000;

// System metrics answered by the virtual screen.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// Fonts.
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
// Families sit in bits 4 and 5 and pitches in bits 0 and 1, so lfPitchAndFamily is their OR:
// VARIABLE_PITCH | FF_SWISS is 0x22.
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE TMPF_FIXED_PITCH = 0x01; // set when the font is NOT fixed pitch, as the platform defines it
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

// Regions.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_ERROR = ERROR;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// ---------------------------------------------------------------------------------------------
// Calls.

// Device contexts. GetDC(nullptr) is the virtual screen; a window's DC comes from the window
// manager through the provider installed with gdi::SetWindowDCProvider (platform/gdi.h).
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// StretchDIBits and SetDIBitsToDevice call this with a null DC to get the memory DC into which
// they select a copy of the caller's DIB.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);
int GetSystemMetrics(int index);
// Those two calls count a non-null result as a successful selection.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
DWORD GetObjectType(HGDIOBJ object);
int GetObjectA(HGDIOBJ object, int size, LPVOID out);
inline int GetObject(HGDIOBJ object, int size, LPVOID out) { return GetObjectA(object, size, out); }

// Image kinds (LoadImage, STM_SETIMAGE); here so that the picture and control headers share one.
constexpr UINT IMAGE_BITMAP = 0;

// Bitmaps.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// Needs non-null bits and info and DIB_RGB_COLORS. The pixels are copied into a new DIB section
// and stretched with the DC's stretch mode. For a bottom-up DIB the source top is Height − ySrc −
// srcHeight: height 100, ySrc 10 and srcHeight 20 give row 70 from the top. Returns |srcHeight| on
// success, 0 otherwise.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// Needs startScan 0 and scanLines of at least |biHeight|. It always does a one-to-one SRCCOPY and
// returns scanLines on success, 0 on failure.
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
BOOL GdiFlush();

// Attributes.
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
// Blits read these colours across monochrome bitmaps. From a monochrome source, 0 bits become the
// destination DC's text colour and 1 bits its background colour. Going to monochrome, pixels equal
// to the source DC's background colour become 1, with white used when there is no source DC.
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
// The mode applies only to StretchBlt and StretchDIBits; BitBlt, PatBlt and SetDIBitsToDevice
// always sample as COLORONCOLOR.
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);

// Pens, brushes and drawing.
HPEN CreatePen(int style, int width, COLORREF colour);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL DrawFocusRect(HDC dc, const RECT* rect);
// Fails when the operation uses a source. A selected null brush gives a pattern value of 0.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// A negative width or height fails here, though StretchBlt accepts them to mirror. A DC without
// pixels returns TRUE and draws nothing. Source and destination on one bitmap may overlap.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
// The picture is mirrored on an axis when the destination and source sizes on that axis differ in
// sign. A zero source width or height fails.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                DWORD rop);

// Regions and clipping.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data);
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
BOOL PtInRegion(HRGN region, int x, int y);
int GetRgnBox(HRGN region, RECT* box);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL EqualRgn(HRGN a, HRGN b);
DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data);
int SelectClipRgn(HDC dc, HRGN region);
int GetClipBox(HDC dc, RECT* box);

// Text (Windows-1252).
HFONT CreateFontIndirectA(const LOGFONTA* font);
inline HFONT CreateFontIndirect(const LOGFONTA* font) { return CreateFontIndirectA(font); }
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
inline BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length) { return TextOutA(dc, x, y, text, length); }
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx);
inline BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx)
{
    return ExtTextOutA(dc, x, y, options, rect, text, length, dx);
}
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
inline BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int length, SIZE* size)
{
    return GetTextExtentPoint32A(dc, text, length, size);
}
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
inline BOOL GetTextMetrics(HDC dc, TEXTMETRICA* metrics) { return GetTextMetricsA(dc, metrics); }
int EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROCA callback, LPARAM data);
inline int EnumFontFamilies(HDC dc, LPCSTR family, FONTENUMPROCA callback, LPARAM data)
{
    return EnumFontFamiliesA(dc, family, callback, data);
}
int GetTextFaceA(HDC dc, int size, LPSTR face);
