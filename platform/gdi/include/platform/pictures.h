// Pictures: device-independent bitmaps held in memory, read from and written to BMP files, decoded
// from JPEG, and dumped as PNG.
//
// Every reader works on a byte buffer and returns a decoded bitmap or nothing; the path-taking
// wrappers read the whole file through the path mapper first. A reader never trusts a size or an
// offset of its input: a damaged or hostile file fails cleanly.
#pragma once

#include "platform/wingdi.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace pictures {

// Why a read failed.
enum class PictureError {
    none,
    cannotRead, // the file could not be opened or read (the last error tells why)
    badFormat,  // not a picture of the kind asked for, or damaged
    tooLarge,   // the decoded bits would exceed the limit
};

// Decoded pixels stay at or below this many bytes unless a caller asks for another limit.
constexpr size_t kDefaultMaxPixelBytes = size_t(1) << 28;

// The limit for a picture of at most width x height pixels at 32 bits: what a caller passes that
// knows how large its pictures can usefully be.
constexpr size_t PixelBytesFor(int64_t width, int64_t height)
{
    return width <= 0 || height <= 0 ? 0 : size_t(width) * size_t(height) * 4;
}
// The programs' own limits, which the fuzz harnesses read with too: a user-label icon, and a
// launcher sprite picture. Legend and splash pictures take the screen's size.
constexpr size_t kIconPixelBytes = PixelBytesFor(1024, 1024);
constexpr size_t kSpritePixelBytes = PixelBytesFor(4096, 4096);

// A device-independent bitmap: its geometry, its colour table and its rows.
//
// Rows are padded to 4 bytes and stored bottom-up (the last row first) unless topDown is set.
// 16- and 32-bit bitmaps always carry their channel masks: 5-5-5 or 5-6-5 for 16 bits and
// 0xFF0000/0xFF00/0xFF for 32 bits (compression BI_RGB or BI_BITFIELDS as the
// source said). Bitmaps of 1, 4 and 8 bits carry a full colour table of 2, 16 or 256 entries, so
// every index names an entry.
struct Dib {
    int32_t width = 0;
    int32_t height = 0; // number of rows, always positive
    bool topDown = false;
    uint16_t bitCount = 0;
    DWORD compression = BI_RGB;
    DWORD redMask = 0;
    DWORD greenMask = 0;
    DWORD blueMask = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    std::vector<RGBQUAD> colors;
    std::vector<uint8_t> bits;

    // A zero-filled bitmap (a grey-scale colour table for 1 to 8 bits; 5-5-5 masks for 16 bits);
    // nothing when the depth is not one of 1, 4, 8, 16, 24, 32, a side is not positive or the
    // bits would exceed maxPixelBytes.
    static std::optional<Dib> Create(int32_t width, int32_t height, int bitCount, bool topDown = false,
                                     size_t maxPixelBytes = kDefaultMaxPixelBytes);

    size_t Stride() const { return StrideFor(width, bitCount); }
    static size_t StrideFor(int32_t width, int bitCount) { return ((size_t(width) * size_t(bitCount) + 31) / 32) * 4; }
    // Row y counted from the top of the picture.
    uint8_t* Row(int32_t y) { return bits.data() + RowOffset(y); }
    const uint8_t* Row(int32_t y) const { return bits.data() + RowOffset(y); }

    // Colour of the pixel at (x, y), y counted from the top; 0 outside the bitmap. The pixel calls
    // touch nothing when the depth is unknown or bits is shorter than the geometry says.
    COLORREF Pixel(int32_t x, int32_t y) const;
    // Sets the pixel: the nearest colour-table entry for 1 to 8 bits, the masks' precision for 16.
    void SetPixel(int32_t x, int32_t y, COLORREF color);
    // Raw value stored for the pixel (a colour-table index, or the packed pixel).
    uint32_t RawPixel(int32_t x, int32_t y) const;
    void SetRawPixel(int32_t x, int32_t y, uint32_t value);

private:
    size_t RowOffset(int32_t y) const { return size_t(topDown ? y : height - 1 - y) * Stride(); }
};

// ---- BMP -------------------------------------------------------------------------------------

// Reads a BMP file image (file header, bitmap header of 12 to 124 bytes, colour table or masks,
// bits). Run-length encoded bits are expanded; masks other than the standard ones turn the bitmap
// into a 32-bit one.
std::optional<Dib> ReadBmp(std::span<const uint8_t> file, PictureError* error = nullptr,
                           size_t maxPixelBytes = kDefaultMaxPixelBytes);
std::optional<Dib> LoadBmpFile(std::string_view path, PictureError* error = nullptr,
                               size_t maxPixelBytes = kDefaultMaxPixelBytes);
// The width and the number of rows a BMP file image declares, read from its headers alone, so that
// a caller can hold them to its own limits before anything is decoded; nothing when the headers do
// not read.
struct PictureSize {
    int64_t width = 0;
    int64_t height = 0;
};
std::optional<PictureSize> ReadBmpSize(std::span<const uint8_t> file);

struct BmpWriteOptions {
    // 12 (the old core header: 1, 4, 8 and 24 bits, bottom-up, sides up to 65535), 40, 52, 56,
    // 108 or 124.
    int headerSize = 40;
    // Run-length encode 8-bit (RLE8) and 4-bit (RLE4) bottom-up bitmaps.
    bool runLength = false;
};
// The BMP file image of a bitmap; empty when the options cannot store it.
std::vector<uint8_t> WriteBmp(const Dib& dib, const BmpWriteOptions& options = {});
bool SaveBmpFile(std::string_view path, const Dib& dib, const BmpWriteOptions& options = {});

// ---- JPEG ------------------------------------------------------------------------------------

// Decodes a colour or grey-scale JPEG picture into a 24-bit bottom-up bitmap of its size.
std::optional<Dib> DecodeJpeg(std::span<const uint8_t> data, PictureError* error = nullptr,
                              size_t maxPixelBytes = kDefaultMaxPixelBytes);
std::optional<Dib> LoadJpegFile(std::string_view path, PictureError* error = nullptr,
                                size_t maxPixelBytes = kDefaultMaxPixelBytes);

struct JpegWriteOptions {
    int quality = 90;  // 1 to 100
    bool grey = false; // one grey channel in place of three colour channels
    bool progressive = false;
};
// Baseline (or progressive) JPEG of any bitmap; empty on failure. For tools and tests.
std::vector<uint8_t> EncodeJpeg(const Dib& dib, const JpegWriteOptions& options = {});

// ---- bitmaps of the layer ---------------------------------------------------------------------

// A DIB section holding a copy of the bitmap (same depth, colour table, masks and row order);
// null when it cannot be made.
HBITMAP CreateDibSection(const Dib& dib);
// A copy of a bitmap's pixels, or of the bitmap selected into a device context (a window DC's
// whole target bitmap); nothing for the screen DC or a DC without a bitmap.
std::optional<Dib> CopyBitmap(HBITMAP bitmap);
std::optional<Dib> CopyBitmap(HDC dc);

// A DIB section of the BMP file's depth (through the path mapper), its pixels at most
// maxPixelBytes; null on failure with the last error set as LoadImage sets it.
HBITMAP LoadBitmapFile(std::string_view path, size_t maxPixelBytes);

// ---- PNG -------------------------------------------------------------------------------------

// An 8-bit RGB PNG image of any bitmap; empty on failure. For tests and for looking at results.
std::vector<uint8_t> EncodePng(const Dib& dib);
bool SavePngFile(std::string_view path, const Dib& dib);
// Dumps of a bitmap or of what a device context shows.
bool SavePngFile(std::string_view path, HBITMAP bitmap);
bool SavePngFile(std::string_view path, HDC dc);

} // namespace pictures

// ---- loading pictures by name ----------------------------------------------------------------

constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;

// Loads a BMP file (LR_LOADFROMFILE; name is a path through the path mapper) as a DIB section of
// the file's depth, or stretched to cx x cy when they are not 0. Programs carry no bitmap
// resources, so a name without LR_LOADFROMFILE, and any other image type, fail. Null on failure
// with the last error set: the file's error, ERROR_INVALID_PARAMETER for a file that is no usable
// bitmap, ERROR_NOT_ENOUGH_MEMORY for one too large to hold.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
inline HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags)
{
    return LoadImageA(instance, name, type, cx, cy, flags);
}
