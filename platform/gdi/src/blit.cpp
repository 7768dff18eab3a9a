// Block transfers: PatBlt, BitBlt, StretchBlt, StretchDIBits, SetDIBitsToDevice.
#include "device_context.h"
#include "pixel_rows.h"
#include "raster_op.h"
#include "row_copy.h"
#include "shared_rows.h"

#include "platform/memory.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace gdi {
namespace {

// Maps one source pixel value to a destination pixel value.
class SourceConverter {
public:
    // `pixels`: how many pixels the transfer may convert, to judge whether a lookup table pays.
    SourceConverter(const Bitmap& src, const DeviceContext* srcDC, const Bitmap& dst, const DeviceContext& dstDC,
                    int64_t pixels)
        : src_(src.Format()), dst_(dst.Format())
    {
        const PixelFormat& s = src.Format();
        const PixelFormat& d = dst.Format();
        if (src.IsMonochrome() && !dst.IsMonochrome()) {
            // 0 bits take the destination's text colour, 1 bits its background colour.
            mode_ = Mode::Table;
            table_ = {d.FromColour(dstDC.textColour), d.FromColour(dstDC.bkColour)};
        } else if (dst.IsMonochrome() && !src.IsMonochrome()) {
            // Pixels of the source's background colour become 1, all others 0.
            mode_ = Mode::MatchBackground;
            background_ = s.FromColour(srcDC ? srcDC->bkColour : RGB(255, 255, 255));
        } else if (s.BitsPerPixel() == d.BitsPerPixel() && s.RedMask() == d.RedMask() &&
                   s.GreenMask() == d.GreenMask() && s.BlueMask() == d.BlueMask() &&
                   (s.BitsPerPixel() > 8 || SamePalette(s, d))) {
            mode_ = Mode::Same;
        } else if (s.Indexed() || (s.BitsPerPixel() == 16 && pixels >= (int64_t(1) << 16))) {
            // Palette indices, and 16-bit pixels of a large transfer, go through a table.
            mode_ = Mode::Table;
            table_.resize(size_t(1) << s.BitsPerPixel());
            for (size_t i = 0; i < table_.size(); ++i)
                table_[i] = d.FromColour(s.ToColour(uint32_t(i)));
        } else {
            mode_ = Mode::Colour;
        }
    }

    // Converts `count` pixels of a row of `bpp`-bit pixels from pixel `x` into `out`.
    void Run(const BYTE* row, int x, int count, int bpp, uint32_t* out) const
    {
        if (bpp == 1 && mode_ == Mode::Table && table_.size() == 2) {
            // Monochrome to colour: a bit picks one of two values.
            const uint32_t values[2] = {table_[0], table_[1]};
            for (int k = 0; k < count; ++k) {
                const int sx = x + k;
                out[k] = values[(row[sx >> 3] >> (7 - (sx & 7))) & 1];
            }
            return;
        }
        for (int k = 0; k < count; ++k)
            out[k] = (*this)(ReadRaw(row, x + k, bpp));
    }

    // The two values of a monochrome source's bits (0 bits first); false for any other source.
    bool MonochromeValues(uint32_t values[2]) const
    {
        if (mode_ != Mode::Table || table_.size() != 2)
            return false;
        values[0] = table_[0];
        values[1] = table_[1];
        return true;
    }

    uint32_t operator()(uint32_t v) const
    {
        switch (mode_) {
        case Mode::Same:
            return v;
        case Mode::Table:
            return v < table_.size() ? table_[v] : 0;
        case Mode::MatchBackground:
            return v == background_ ? 1 : 0;
        case Mode::Colour:
            return dst_.FromColour(src_.ToColour(v));
        }
        return v;
    }

private:
    enum class Mode { Same, Table, MatchBackground, Colour };
    Mode mode_ = Mode::Same;
    PixelFormat src_;
    PixelFormat dst_;
    std::vector<uint32_t> table_;
    uint32_t background_ = 0;
};

// One axis of a transfer: for each destination index, the source range [first, last) it takes.
struct AxisMap {
    std::vector<int> first;
    std::vector<int> last;
};

// Destination span of `count` pixels taking source span [srcStart, srcStart + srcCount); mirrored
// when `mirror`. Each destination pixel samples the source pixel under its centre; when shrinking,
// `ranges` keeps every source pixel that falls on it (for the AND and OR stretch modes).
AxisMap MapAxis(int count, int srcStart, int srcCount, bool mirror, bool ranges)
{
    AxisMap map;
    map.first.resize(size_t(count));
    map.last.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        int k = mirror ? count - 1 - i : i;
        int64_t centre = (int64_t(2 * k + 1) * srcCount) / (int64_t(2) * count);
        int64_t lo = centre, hi = centre + 1;
        if (ranges && srcCount > count) {
            lo = int64_t(k) * srcCount / count;
            hi = int64_t(k + 1) * srcCount / count;
        }
        map.first[size_t(i)] = srcStart + int(lo);
        map.last[size_t(i)] = srcStart + int(hi);
    }
    return map;
}

// Applies the ternary operation `code` to a run of `count` destination pixels of type `Pixel`
// (16 or 32 bits) with their converted source values: the loop the compiler can keep tight,
// since the operation is chosen once per run and not per pixel.
template <typename Pixel>
void OperationRun(BYTE code, uint32_t pattern, const uint32_t* source, BYTE* row, int count, uint32_t mask)
{
    auto apply = [&](auto op) {
        for (int i = 0; i < count; ++i) {
            Pixel d;
            std::memcpy(&d, row + sizeof(Pixel) * size_t(i), sizeof d);
            const Pixel out = Pixel(op(source[i], uint32_t(d)) & mask);
            std::memcpy(row + sizeof(Pixel) * size_t(i), &out, sizeof out);
        }
    };
    switch (code) {
    case 0xE2: // the brush where the source is set, the destination elsewhere (a painted mask)
        apply([&](uint32_t s, uint32_t d) { return (s & pattern) | (~s & d); });
        break;
    case 0x88:
        apply([](uint32_t s, uint32_t d) { return s & d; });
        break;
    case 0xEE:
        apply([](uint32_t s, uint32_t d) { return s | d; });
        break;
    case 0x66:
        apply([](uint32_t s, uint32_t d) { return s ^ d; });
        break;
    default:
        apply([&](uint32_t s, uint32_t d) { return Rop3(code, pattern, s, d); });
        break;
    }
}

// The painted mask (the brush where the source is set, the destination elsewhere) of a run of
// `count` pixels from a monochrome source starting at bit `sx`. Where clear bits stand for nothing
// and the pixel holds no bits outside the format, a source byte of clear bits leaves its eight
// pixels as they are and is passed over: the scale bar's bitmap, painted on every frame, is
// mostly clear.
template <typename Pixel>
void PaintMonochromeMask(const BYTE* source, int sx, const uint32_t values[2], uint32_t pattern, BYTE* row, int count,
                         uint32_t mask)
{
    const bool clearKeeps = values[0] == 0 && Pixel(mask) == Pixel(~Pixel(0));
    // Set bits standing for every bit of the format take the brush whatever the pixel held, so the
    // pixel need not be read.
    const bool setPaints = clearKeeps && (values[1] & mask) == mask;
    const auto brush = Pixel(pattern & mask);
    for (int k = 0; k < count; ++k) {
        const int bit = sx + k;
        const BYTE byte = source[bit >> 3];
        if (clearKeeps && (bit & 7) == 0 && count - k >= 8 && byte == 0) {
            k += 7;
            continue;
        }
        const int set = (byte >> (7 - (bit & 7))) & 1;
        BYTE* pixel = row + sizeof(Pixel) * size_t(k);
        if (setPaints) {
            if (set)
                std::memcpy(pixel, &brush, sizeof brush);
            continue;
        }
        const uint32_t s = values[set];
        Pixel d;
        std::memcpy(&d, pixel, sizeof d);
        const Pixel out = Pixel(((s & pattern) | (~s & uint32_t(d))) & mask);
        std::memcpy(pixel, &out, sizeof out);
    }
}

uint32_t PatternValue(const DeviceContext& dc, const Bitmap& dst)
{
    const Brush* brush = dc.brush;
    if (!brush || brush->Null())
        return 0;
    return dst.Format().FromColour(brush->colour);
}

struct Transfer {
    DeviceContext* dst = nullptr;
    RECT dstRect;                // DC coordinates, normalised
    const Bitmap* src = nullptr; // null: no source
    const DeviceContext* srcDC = nullptr;
    POINT srcOrigin;                            // added to source DC coordinates to reach source bitmap coordinates
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0; // source rectangle in source DC coordinates, normalised
    bool mirrorX = false, mirrorY = false;
    DWORD rop = SRCCOPY;
    int stretchMode = COLORONCOLOR;
};

BOOL Run(const Transfer& t)
{
    Canvas canvas;
    if (!t.dst->GetCanvas(&canvas))
        return TRUE; // a DC without pixels accepts drawing and shows nothing
    Bitmap& dst = *canvas.bitmap;
    const int w = t.dstRect.right - t.dstRect.left;
    const int h = t.dstRect.bottom - t.dstRect.top;
    if (w <= 0 || h <= 0)
        return TRUE;
    const BYTE code = RopCode(t.rop);
    const uint32_t mask = dst.Format().ValueMask();
    const uint32_t pattern = PatternValue(*t.dst, dst);
    const int bpp = dst.Bpp();

    // A source that is the destination itself is read from a copy, so overlapping moves work.
    std::unique_ptr<Bitmap, void (*)(Bitmap*)> copy(nullptr, [](Bitmap* b) { DestroyObject(b); });
    const Bitmap* src = t.src;
    if (src == &dst) {
        copy.reset(Bitmap::Create(dst.Width(), dst.Height(), dst.Format(), dst.TopDown(), dst.IsDibSection(),
                                  dst.Compression()));
        if (!copy)
            return FALSE;
        std::memcpy(copy->Bits(), dst.Bits(), size_t(dst.Stride()) * size_t(dst.Height()));
        src = copy.get();
    }

    AxisMap xs, ys;
    std::unique_ptr<SourceConverter> convert;
    bool ranges = false;
    const bool straightCopy = src && code == 0xCC && t.srcW == w && t.srcH == h && !t.mirrorX && !t.mirrorY;
    // A whole-run loop for a one-to-one copy (bytes as they are, or a depth conversion), where the
    // pair of layouts has one.
    const std::optional<RowCopy> runCopy = straightCopy ? FindRowCopy(src->Format(), dst.Format()) : std::nullopt;
    if (src) {
        ranges = t.stretchMode == BLACKONWHITE || t.stretchMode == WHITEONBLACK;
        xs = MapAxis(w, t.srcX + t.srcOrigin.x, t.srcW, t.mirrorX, ranges);
        ys = MapAxis(h, t.srcY + t.srcOrigin.y, t.srcH, t.mirrorY, ranges);
        // With a run loop, no per-pixel table is worth building.
        convert = std::make_unique<SourceConverter>(*src, t.srcDC, dst, *t.dst, runCopy ? 0 : int64_t(w) * h);
    }
    const bool usesDest = ((code >> 1) ^ code) & 0x55;
    const uint32_t constant = Rop3(code, pattern, 0, 0) & mask;
    // A one-to-one transfer with an operation other than a copy, onto 16- or 32-bit pixels: the
    // scale bar's painted mask on every frame.
    const bool oneToOneOperation =
        src && !straightCopy && t.srcW == w && t.srcH == h && !t.mirrorX && !t.mirrorY && (bpp == 16 || bpp == 32);
    std::vector<uint32_t> sourceRun;

    RECT target{t.dstRect.left + canvas.origin.x, t.dstRect.top + canvas.origin.y, t.dstRect.right + canvas.origin.x,
                t.dstRect.bottom + canvas.origin.y};
    // For a one-to-one transfer: the columns [x0, x1) of `area` whose source lies inside the source
    // bitmap, and the source column of x0; false when there are none.
    auto sourceColumns = [&](const RECT& area, int& x0, int& x1, int& s0) {
        x0 = area.left;
        x1 = area.right;
        s0 = xs.first[size_t(x0 - target.left)];
        if (s0 < 0) {
            x0 -= s0;
            s0 = 0;
        }
        if (x1 - x0 > src->Width() - s0)
            x1 = x0 + (src->Width() - s0);
        return x1 > x0;
    };
    // What the clip let through, in bitmap coordinates: the areas drawn, and their bounds, the area
    // reported as changed.
    std::vector<RECT> areas;
    areas.reserve(canvas.clip.size());
    RECT written{0, 0, 0, 0};
    for (const RECT& clip : canvas.clip) {
        RECT area;
        if (!IntersectRect(&area, &clip, &target))
            continue;
        areas.push_back(area);
        UnionRect(&written, &written, &area);
    }
    // Every other transfer, on the calling thread: converted pixel by pixel, an operation over a
    // converted run, stretched, or an operation that reads the destination.
    auto otherRows = [&](const RECT& area) {
        for (int by = area.top; by < area.bottom; ++by) {
            const int j = by - target.top;
            BYTE* row = dst.Row(by);
            if (!src) {
                for (int bx = area.left; bx < area.right; ++bx) {
                    uint32_t d = ReadRaw(row, bx, bpp);
                    WriteRaw(row, bx, bpp, Rop3(code, pattern, 0, d) & mask);
                }
                continue;
            }
            int sy0 = ys.first[size_t(j)], sy1 = ys.last[size_t(j)];
            if (sy0 < 0 || sy1 > src->Height())
                continue; // rows outside the source are not drawn
            if (straightCopy) {
                // One to one with a conversion: no operation to evaluate, the source row read once.
                const BYTE* srcRow = src->Row(sy0);
                const int sbpp = src->Bpp();
                for (int bx = area.left; bx < area.right; ++bx) {
                    int sx = xs.first[size_t(bx - target.left)];
                    if (sx >= 0 && sx < src->Width())
                        WriteRaw(row, bx, bpp, (*convert)(ReadRaw(srcRow, sx, sbpp)) & mask);
                }
                continue;
            }
            if (oneToOneOperation) {
                // Source columns inside the source bitmap, converted once into a run, then the
                // operation over the run.
                int x0 = 0, x1 = 0, s0 = 0;
                if (!sourceColumns(area, x0, x1, s0))
                    continue;
                const BYTE* srcRow = src->Row(sy0);
                const int sbpp = src->Bpp();
                const int n = x1 - x0;
                uint32_t values[2];
                if (sbpp == 1 && code == 0xE2 && convert->MonochromeValues(values)) {
                    if (bpp == 16)
                        PaintMonochromeMask<uint16_t>(srcRow, s0, values, pattern, row + ptrdiff_t(x0) * 2, n, mask);
                    else
                        PaintMonochromeMask<uint32_t>(srcRow, s0, values, pattern, row + ptrdiff_t(x0) * 4, n, mask);
                    continue;
                }
                sourceRun.resize(size_t(n));
                convert->Run(srcRow, s0, n, sbpp, sourceRun.data());
                if (bpp == 16)
                    OperationRun<uint16_t>(code, pattern, sourceRun.data(), row + ptrdiff_t(x0) * 2, n, mask);
                else
                    OperationRun<uint32_t>(code, pattern, sourceRun.data(), row + ptrdiff_t(x0) * 4, n, mask);
                continue;
            }
            for (int bx = area.left; bx < area.right; ++bx) {
                const int i = bx - target.left;
                int sx0 = xs.first[size_t(i)], sx1 = xs.last[size_t(i)];
                if (sx0 < 0 || sx1 > src->Width())
                    continue;
                uint32_t s = src->Get(sx0, sy0);
                if (ranges) {
                    for (int sy = sy0; sy < sy1; ++sy)
                        for (int sx = sx0; sx < sx1; ++sx) {
                            uint32_t v = src->Get(sx, sy);
                            s = t.stretchMode == BLACKONWHITE ? (s & v) : (s | v);
                        }
                }
                uint32_t d = ReadRaw(row, bx, bpp);
                WriteRaw(row, bx, bpp, Rop3(code, pattern, (*convert)(s), d) & mask);
            }
        }
    };
    if (src && runCopy) {
        // Columns whose source lies inside the source bitmap, copied as bytes or converted as one
        // run a row; rows are independent, so large copies share them out.
        auto rows = [&](const RECT& piece) {
            int x0 = 0, x1 = 0, s0 = 0;
            if (!sourceColumns(piece, x0, x1, s0))
                return;
            for (int by = piece.top; by < piece.bottom; ++by) {
                const int sy = ys.first[size_t(by - target.top)];
                if (sy < 0 || ys.last[size_t(by - target.top)] > src->Height())
                    continue; // rows outside the source are not drawn
                runCopy->Run(src->Row(sy), s0, dst.Row(by), x0, x1 - x0);
            }
        };
        ForEachRowPiece(areas, rows);
    } else if (!src && !usesDest) {
        // The result does not depend on the destination: one value for the whole area.
        auto rows = [&](const RECT& piece) {
            for (int by = piece.top; by < piece.bottom; ++by)
                FillRow(dst.Row(by), piece.left, piece.right - piece.left, bpp, constant);
        };
        ForEachRowPiece(areas, rows);
    } else {
        for (const RECT& area : areas)
            otherRows(area);
    }
    if (!IsRectEmpty(&written))
        canvas.Changed(RECT{written.left - canvas.origin.x, written.top - canvas.origin.y,
                            written.right - canvas.origin.x, written.bottom - canvas.origin.y});
    return TRUE;
}

RECT Normalised(int x, int y, int w, int h)
{
    return RECT{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)};
}

// Source bitmap of a DC and the offset from its DC coordinates to bitmap coordinates.
bool SourceOf(DeviceContext* dc, const Bitmap** bitmap, POINT* origin)
{
    Canvas canvas;
    if (!dc->GetCanvas(&canvas))
        return false;
    *bitmap = canvas.bitmap;
    *origin = canvas.origin;
    return true;
}

} // namespace

BOOL StretchTransfer(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, DWORD rop, bool stretch)
{
    DeviceContext* d = Lookup<DeviceContext>(dest);
    if (!d)
        return FALSE;
    for (int v : {x, y, width, height, xSrc, ySrc, srcWidth, srcHeight})
        if (!SaneCoordinate(v))
            return FALSE;
    Transfer t;
    t.dst = d;
    t.rop = rop;
    t.dstRect = Normalised(x, y, width, height);
    t.stretchMode = stretch ? d->stretchMode : COLORONCOLOR;
    if (RopUsesSource(rop)) {
        DeviceContext* s = Lookup<DeviceContext>(source);
        if (!s)
            return FALSE;
        if (!SourceOf(s, &t.src, &t.srcOrigin))
            return FALSE;
        t.srcDC = s;
        RECT sr = Normalised(xSrc, ySrc, srcWidth, srcHeight);
        t.srcX = sr.left;
        t.srcY = sr.top;
        t.srcW = sr.right - sr.left;
        t.srcH = sr.bottom - sr.top;
        if (t.srcW == 0 || t.srcH == 0)
            return FALSE;
        t.mirrorX = (width < 0) != (srcWidth < 0);
        t.mirrorY = (height < 0) != (srcHeight < 0);
    }
    return Run(t);
}

} // namespace gdi

using gdi::DeviceContext;
using gdi::Lookup;

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    if (gdi::RopUsesSource(rop))
        return FALSE;
    return gdi::StretchTransfer(dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop, false);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop)
{
    if (width < 0 || height < 0)
        return FALSE;
    return gdi::StretchTransfer(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop, false);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                DWORD rop)
{
    return gdi::StretchTransfer(dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, rop, true);
}

namespace {
// A memory DC holding a copy of a caller's DIB: the source of StretchDIBits and SetDIBitsToDevice.
struct DibSource {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    ~DibSource()
    {
        if (dc)
            DeleteDC(dc);
        if (bitmap)
            DeleteObject(bitmap);
    }
    bool Load(const void* bits, const BITMAPINFO* info, UINT usage)
    {
        if (!bits || !info || usage != DIB_RGB_COLORS)
            return false;
        void* pixels = nullptr;
        bitmap = CreateDIBSection(nullptr, info, usage, &pixels, nullptr, 0);
        if (!bitmap)
            return false;
        gdi::Bitmap* b = Lookup<gdi::Bitmap>(bitmap);
        std::memcpy(pixels, bits, size_t(b->Stride()) * size_t(b->Height()));
        dc = CreateCompatibleDC(nullptr);
        return dc && SelectObject(dc, bitmap);
    }
};
} // namespace

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    if (!d)
        return 0;
    DibSource source;
    if (!source.Load(bits, info, usage))
        return 0;
    gdi::Bitmap* b = Lookup<gdi::Bitmap>(source.bitmap);
    // For a bottom-up picture the source rectangle is measured from its lower-left corner.
    int top = b->TopDown() ? ySrc : b->Height() - ySrc - srcHeight;
    if (!gdi::StretchTransfer(dc, xDest, yDest, destWidth, destHeight, source.dc, xSrc, top, srcWidth, srcHeight, rop,
                              true))
        return 0;
    return srcHeight < 0 ? -srcHeight : srcHeight;
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    if (!d || !info || startScan != 0)
        return 0;
    LONG h = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    if (scanLines < UINT(h))
        return 0;
    DibSource source;
    if (!source.Load(bits, info, usage))
        return 0;
    gdi::Bitmap* b = Lookup<gdi::Bitmap>(source.bitmap);
    int top = b->TopDown() ? ySrc : b->Height() - ySrc - int(height);
    if (!gdi::StretchTransfer(dc, xDest, yDest, int(width), int(height), source.dc, xSrc, top, int(width), int(height),
                              SRCCOPY, false))
        return 0;
    return int(scanLines);
}
