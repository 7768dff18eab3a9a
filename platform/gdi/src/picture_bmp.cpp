// BMP files: the reader (every header size from the 12-byte core header to the 124-byte one,
// 1 to 32 bits per pixel, run-length encoding, bit fields, top-down rows) and the writer.
//
// The reader checks every size and offset against the buffer before it touches a byte, and bounds
// the decoded size by a limit, so a damaged or hostile file fails cleanly.
#include "platform/pictures.h"

#include "platform/byte_reader.h"
#include "platform/files.h"

#include "pixel_format.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace pictures {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kLargestHeaderSize = 124;
constexpr uint32_t kColorSpaceSrgb = 0x73524742; // 'sRGB'
constexpr uint32_t kIntentImages = 4;

// Writes the low 16 bits of v, low byte first, as BMP fields are little-endian.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Writes v as four bytes, low byte first.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Records the reason when error is given and always returns false, so callers can return its
// result directly.
bool Fail(PictureError* error, PictureError why)
{
    if (error)
        *error = why;
    return false;
}

// The fields of a bitmap header of any size, widened to one form.
struct Header {
    uint32_t size = 0;
    // 64 bits hold both the 16-bit core sides and the signed 32-bit ones, and let a negative
    // height be negated without overflow.
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitCount = 0;
    uint32_t compression = BI_RGB;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t colorsUsed = 0;
    uint32_t masks[3] = {0, 0, 0};
    bool core = false;        // 12-byte header: 16-bit sides, three-byte colour table entries
    bool oldExtended = false; // the other extended header line, where code 3 is not bit fields
};

// Accepts a mask whose set bits form one unbroken stretch: with trailing zeros shifted out it is
// 2^k - 1, which shares no bit with itself plus one. Example: 0x07E0 gives 0x3F, and 0x3F & 0x40
// is 0; 0x0500 gives 5, and 5 & 6 is 4, so it fails. Zero is refused first, since its
// trailing-zero count is 32 and shifting by that much is undefined.
bool ContiguousMask(uint32_t mask)
{
    if (mask == 0)
        return false;
    uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

// True for the 5-5-5 and 5-6-5 layouts at 16 bits, and otherwise only for 8 bits each of red,
// green and blue; callers pass 16 or 32.
bool StandardMasks(int bitCount, const uint32_t m[3])
{
    if (bitCount == 16)
        return m[2] == 0x001F && ((m[0] == 0x7C00 && m[1] == 0x03E0) || (m[0] == 0xF800 && m[1] == 0x07E0));
    return m[0] == 0xFF0000 && m[1] == 0x00FF00 && m[2] == 0x0000FF;
}

// Reads the header size at offset 14, accepting the 12-byte core header, any size from 16 to 64,
// and 108 or 124; p then covers just the header's own bytes.
bool ParseHeader(std::span<const uint8_t> file, Header& h)
{
    const bytes::Reader whole(file);
    if (!whole.ReadAt(kFileHeaderSize, h.size))
        return false;
    bool extended = h.size >= 16 && h.size <= 64;
    if (h.size != kCoreHeaderSize && !extended && h.size != 108 && h.size != kLargestHeaderSize)
        return false;
    bytes::Reader p;
    if (!whole.Sub(kFileHeaderSize, h.size, p))
        return false;
    if (h.size == kCoreHeaderSize) {
        uint16_t width = 0, height = 0, bitCount = 0;
        // Core sides are unsigned 16-bit values, so a core bitmap is never top-down.
        p.ReadAt(4, width);
        p.ReadAt(6, height);
        p.ReadAt(10, bitCount);
        h.core = true;
        h.width = width;
        h.height = height;
        h.bitCount = bitCount;
        return true;
    }
    // Fields beyond the header's own size count as zero.
    uint8_t full[kLargestHeaderSize] = {};
    // A 16-byte header, for example, leaves compression, image size and colour count at zero, so
    // compression reads as BI_RGB.
    p.Copy(full, h.size);
    const bytes::Reader f(full, sizeof full);
    int32_t width = 0, height = 0;
    uint16_t bitCount = 0;
    f.ReadAt(4, width);
    f.ReadAt(8, height);
    f.ReadAt(14, bitCount);
    h.width = width;
    h.height = height;
    h.bitCount = bitCount;
    f.ReadAt(16, h.compression);
    f.ReadAt(20, h.sizeImage);
    f.ReadAt(24, h.xPelsPerMeter);
    f.ReadAt(28, h.yPelsPerMeter);
    f.ReadAt(32, h.colorsUsed);
    // Of the sizes 16 to 64, only 40, 52 and 56 keep code 3 as bit fields; the others are marked
    // so the reader refuses bit fields.
    h.oldExtended = extended && h.size != kInfoHeaderSize && h.size != 52 && h.size != 56;
    // Masks sit at offsets 40 to 51 and are read only from headers long enough to hold them.
    if (h.size >= 52)
        for (int i = 0; i < 3; ++i)
            f.ReadAt(40 + 4 * size_t(i), h.masks[i]);
    return true;
}

// Expands run-length encoded bits (8 or 4 bits per pixel, rows bottom-up) into dib, whose bits are
// zero. Runs that reach past a row's end are cut there; drawing outside the rows, a move outside
// the bitmap, or data that ends before the end-of-bitmap mark with rows still missing fail.
bool ExpandRunLength(std::span<const uint8_t> data, Dib& dib)
{
    const bool four = dib.bitCount == 4;
    const int64_t width = dib.width;
    const int64_t rows = dib.height;
    int64_t x = 0;
    int64_t y = 0; // counted from the bottom row
    size_t p = 0;
    // Pixels past the row's end are dropped here; the Dib numbers rows from the top, so bottom row
    // y 0 of 10 rows lands in row 9.
    auto put = [&](int64_t at, uint32_t value) {
        if (at < width)
            dib.SetRawPixel(int32_t(at), int32_t(rows - 1 - y), value);
    };
    while (p + 2 <= data.size()) {
        uint32_t count = data[p];
        uint32_t value = data[p + 1];
        p += 2;
        if (count > 0) {
            if (y >= rows)
                return false;
            for (uint32_t i = 0; i < count; ++i)
                put(x + i, four ? ((i & 1) ? value & 0xF : value >> 4) : value);
            x += count;
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return true;
        case 2: { // move right and up
            if (p + 2 > data.size())
                return false;
            x += data[p];
            y += data[p + 1];
            p += 2;
            // Landing exactly on the right edge or just past the last row is allowed; any later
            // drawing there is then cut or refused.
            if (x > width || y > rows)
                return false;
            break;
        }
        default: { // value pixels stored as they are, padded to a 16-bit boundary
            // Counts 0 to 2 are taken by the cases above, so value is 3 to 255. Example: 5
            // four-bit pixels take 3 bytes, padded to 4; 3 eight-bit pixels also take 4.
            size_t bytes = four ? (value + 1) / 2 : value;
            size_t padded = (bytes + 1) & ~size_t(1);
            // p cannot exceed the data size here, as the loop test held before p moved by 2, so
            // the subtraction cannot wrap.
            if (data.size() - p < padded)
                return false;
            if (y >= rows)
                return false;
            for (uint32_t i = 0; i < value; ++i) {
                uint8_t b = data[p + (four ? i / 2 : i)];
                put(x + i, four ? ((i & 1) ? b & 0xF : b >> 4) : b);
            }
            x += value;
            p += padded;
            break;
        }
        }
    }
    // No end-of-bitmap mark: whole only when every row was ended.
    return y >= rows;
}

// A 32-bit bitmap with the standard masks from a 16- or 32-bit one with any masks.
Dib WidenBitFields(const Dib& src, const uint32_t masks[3], size_t maxPixelBytes, bool& ok)
{
    // The 32-bit copy is bounded by the same limit, as widening a 16-bit bitmap about doubles its
    // size.
    std::optional<Dib> out = Dib::Create(src.width, src.height, 32, src.topDown, maxPixelBytes);
    ok = out.has_value();
    if (!ok)
        return {};
    out->compression = BI_RGB;
    out->xPelsPerMeter = src.xPelsPerMeter;
    out->yPelsPerMeter = src.yPelsPerMeter;
    // Masks reaching here are nonzero and contiguous, so each channel is just its shift and width:
    // 5-6-5 red 0xF800 is 5 bits from bit 11.
    int shift[3], bits[3];
    for (int c = 0; c < 3; ++c) {
        shift[c] = std::countr_zero(masks[c]);
        bits[c] = std::popcount(masks[c]);
    }
    for (int32_t y = 0; y < src.height; ++y)
        for (int32_t x = 0; x < src.width; ++x) {
            uint32_t v = src.RawPixel(x, y);
            // Each channel is moved down to bit 0 and handed with its width to gdi::WidenChannel;
            // the results are packed as red, green, blue from bit 16 down.
            uint32_t r = gdi::WidenChannel((v & masks[0]) >> shift[0], bits[0]);
            uint32_t g = gdi::WidenChannel((v & masks[1]) >> shift[1], bits[1]);
            uint32_t b = gdi::WidenChannel((v & masks[2]) >> shift[2], bits[2]);
            out->SetRawPixel(x, y, r << 16 | g << 8 | b);
        }
    return std::move(*out);
}

bool ReadBmpInto(std::span<const uint8_t> file, size_t maxPixelBytes, Dib& dib, PictureError* error)
{
    const PictureError bad = PictureError::badFormat;
    const bytes::Reader r(file);
    // At least the 14-byte file header and the 4-byte header size must be present, so the bits
    // offset at 10 lies inside the file.
    if (file.size() < kFileHeaderSize + 4 || file[0] != 'B' || file[1] != 'M')
        return Fail(error, bad);
    uint32_t offBits = 0;
    r.ReadAt(10, offBits);
    Header h;
    if (!ParseHeader(file, h))
        return Fail(error, bad);

    const uint32_t bc = h.bitCount;
    if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32)
        return Fail(error, bad);
    // A negative height means top-down rows; -INT32_MAX is the lowest accepted, so the row count
    // fits int32_t.
    if (h.width <= 0 || h.height == 0 || h.width > INT32_MAX || h.height < -int64_t(INT32_MAX))
        return Fail(error, bad);
    const bool topDown = h.height < 0;
    const int64_t rows = topDown ? -h.height : h.height;

    // What follows the header: masks (for the 40-byte header), then the colour table.
    size_t tableStart = kFileHeaderSize + h.size;
    uint32_t masks[3] = {0, 0, 0};
    bool rle = false;
    switch (h.compression) {
    case BI_RGB:
        if (bc == 16) {
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        } else if (bc == 32) {
            masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
        }
        break;
    case BI_RLE8:
    case BI_RLE4:
        if (bc != (h.compression == BI_RLE8 ? 8u : 4u) || topDown)
            return Fail(error, bad);
        rle = true;
        break;
    case BI_BITFIELDS:
        if (h.oldExtended || (bc != 16 && bc != 32))
            return Fail(error, bad);
        // With the 40-byte header the three masks follow it as 12 bytes and push the colour table
        // back; longer headers hold them inside.
        if (h.size == kInfoHeaderSize) {
            if (!r.Has(tableStart, 12))
                return Fail(error, bad);
            for (int i = 0; i < 3; ++i)
                r.ReadAt(tableStart + 4 * size_t(i), masks[i]);
            tableStart += 12;
        } else {
            std::copy(h.masks, h.masks + 3, masks);
        }
        for (int i = 0; i < 3; ++i) {
            // Each mask must be one stretch of bits, fit in 16 bits for 16-bit pixels and share no
            // bit with another.
            if (!ContiguousMask(masks[i]) || (bc == 16 && masks[i] > 0xFFFF))
                return Fail(error, bad);
            for (int j = 0; j < i; ++j)
                if (masks[i] & masks[j])
                    return Fail(error, bad);
        }
        break;
    default:
        return Fail(error, bad);
    }

    // Bits start at the file header's offset, or right after the colour table when it gives none.
    const size_t entrySize = h.core ? 3 : 4;
    // Up to 2^bc entries are read, none above 8 bits, while the full stated count still places the
    // default start of the bits. Example: 8 bits, no count given, 4-byte entries: 256 entries,
    // 1024 bytes.
    const uint64_t fullTable = bc <= 8 ? (uint64_t(1) << bc) : 0;
    const uint64_t tableEntries = h.colorsUsed ? h.colorsUsed : fullTable;
    const uint64_t entriesToRead = std::min(tableEntries, fullTable);
    // The entries read must lie inside the file.
    if (entriesToRead * entrySize > file.size() - tableStart)
        return Fail(error, bad);
    uint64_t bitsStart = offBits;
    if (offBits == 0)
        bitsStart = tableStart + tableEntries * entrySize;
    // The bits may not start inside the headers or past the file's end.
    if (bitsStart < tableStart || bitsStart > file.size())
        return Fail(error, bad);

    // Size and, for plain bits, presence of the rows are settled before anything is allocated.
    const size_t stride = Dib::StrideFor(int32_t(h.width), int(bc));
    // Dividing instead of multiplying stride by rows avoids overflow: with a limit of 1000 bytes
    // and 3 rows, a stride of 334 is too large since 1000 / 3 is 333.
    if (stride > maxPixelBytes / size_t(rows))
        return Fail(error, PictureError::tooLarge);
    std::span<const uint8_t> data = file.subspan(size_t(bitsStart));
    // Integer division keeps this exact: the data is short of stride times rows bytes exactly when
    // its size divided by rows is below stride.
    if (!rle && data.size() / size_t(rows) < stride)
        return Fail(error, bad);
    std::optional<Dib> made = Dib::Create(int32_t(h.width), int32_t(rows), int(bc), topDown, maxPixelBytes);
    if (!made)
        return Fail(error, PictureError::tooLarge);
    dib = std::move(*made);
    dib.xPelsPerMeter = h.xPelsPerMeter;
    dib.yPelsPerMeter = h.yPelsPerMeter;
    if (bc <= 8) {
        // Entries beyond those read stay black; each file entry holds blue, green, red, and the
        // fourth byte of a 4-byte entry is dropped.
        std::fill(dib.colors.begin(), dib.colors.end(), RGBQUAD{});
        for (uint64_t i = 0; i < entriesToRead; ++i) {
            const uint8_t* e = file.data() + tableStart + i * entrySize;
            dib.colors[i] = RGBQUAD{e[0], e[1], e[2], 0};
        }
    }

    if (rle) {
        // A nonzero image size smaller than what follows the offset trims the data; a larger one
        // is ignored.
        if (h.sizeImage != 0 && h.sizeImage < data.size())
            data = data.first(h.sizeImage);
        if (!ExpandRunLength(data, dib))
            return Fail(error, bad);
    } else {
        std::memcpy(dib.bits.data(), data.data(), dib.bits.size());
    }

    if (bc == 16 || bc == 32) {
        // Standard masks are kept as they are, with the file's compression; any other layout is
        // rebuilt as 32-bit data by WidenBitFields.
        if (StandardMasks(int(bc), masks)) {
            dib.redMask = masks[0], dib.greenMask = masks[1], dib.blueMask = masks[2];
            dib.compression = h.compression;
        } else {
            bool ok = false;
            dib = WidenBitFields(dib, masks, maxPixelBytes, ok);
            if (!ok)
                return Fail(error, PictureError::tooLarge);
        }
    }
    return true;
}

// ---- writer ----

void EncodeRowRle8(const Dib& dib, int32_t y, std::vector<uint8_t>& out)
{
    // Runs go out as count and value; three or more mixed bytes go out in absolute mode, since
    // counts 0 to 2 after a zero are escapes. Example: A B C D D D gives a literal of A B C,
    // padded to an even length, then a run of three D.
    const uint8_t* row = dib.Row(y);
    const int32_t w = dib.width;
    int32_t i = 0;
    auto runAt = [&](int32_t at) {
        int32_t n = 1;
        while (at + n < w && n < 255 && row[at + n] == row[at])
            ++n;
        return n;
    };
    while (i < w) {
        int32_t run = runAt(i);
        // With fewer than three bytes left each goes out as its own run, even a repeated one: a
        // tail X X gives 1 X 1 X.
        if (run >= 3 || w - i < 3) {
            // A repeated byte, or too few bytes left for a literal stretch.
            if (run < 3)
                run = 1;
            out.push_back(uint8_t(run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        // A literal stretch up to the next run of three or more.
        int32_t n = 0;
        while (i + n < w && n < 255 && (n < 3 || runAt(i + n) < 3))
            n += runAt(i + n) >= 3 && n >= 3 ? 0 : 1;
        out.push_back(0);
        out.push_back(uint8_t(n));
        out.insert(out.end(), row + i, row + i + n);
        if (n & 1)
            out.push_back(0);
        i += n;
    }
}

// Rows are read from the top, as the Dib counts them; two pixels alternate in each run byte, high
// nibble first.
void EncodeRowRle4(const Dib& dib, int32_t y, std::vector<uint8_t>& out)
{
    const int32_t w = dib.width;
    const int32_t rowFromTop = y;
    auto px = [&](int32_t x) { return dib.RawPixel(x, rowFromTop); };
    // Length of the stretch from at that repeats the two pixels at and at + 1.
    auto runAt = [&](int32_t at) {
        // A run ends where a pixel breaks the pattern of the first two: 5 7 5 7 5 gives 5 pixels,
        // stored as count 5 and byte 0x57.
        int32_t n = 1;
        while (at + n < w && n < 255 && px(at + n) == px(at + (n & 1)))
            ++n;
        return n;
    };
    int32_t i = 0;
    while (i < w) {
        int32_t run = runAt(i);
        if (run >= 4 || w - i < 3) {
            if (run < 4)
                run = std::min(run, 2);
            out.push_back(uint8_t(run));
            uint32_t second = run > 1 ? px(i + 1) : 0;
            out.push_back(uint8_t(px(i) << 4 | second));
            i += run;
            continue;
        }
        int32_t n = 0;
        // A literal takes at least three pixels, since at least three remain here, and stops
        // before a run of four or more.
        while (i + n < w && n < 255 && (n < 3 || runAt(i + n) < 4))
            ++n;
        out.push_back(0);
        out.push_back(uint8_t(n));
        // Pixels are packed two per byte, an odd last pixel leaving its low nibble zero, and the
        // bytes are padded to an even count.
        size_t bytes = size_t(n + 1) / 2;
        for (size_t b = 0; b < bytes; ++b) {
            int32_t x = i + int32_t(2 * b);
            uint32_t hi = px(x), lo = x + 1 < i + n ? px(x + 1) : 0;
            out.push_back(uint8_t(hi << 4 | lo));
        }
        if (bytes & 1)
            out.push_back(0);
        i += n;
    }
}

std::vector<uint8_t> EncodeRunLength(const Dib& dib)
{
    std::vector<uint8_t> out;
    // Rows go bottom-up, each closed by an end-of-line mark, the last one by the end-of-bitmap mark.
    for (int32_t y = dib.height - 1; y >= 0; --y) {
        if (dib.bitCount == 8)
            EncodeRowRle8(dib, y, out);
        else
            EncodeRowRle4(dib, y, out);
        out.push_back(0);
        // The last row ends with the end-of-bitmap mark instead of end of line, which the reader
        // takes as complete.
        out.push_back(y == 0 ? 1 : 0);
    }
    return out;
}

// Refuses what the writer cannot express: only standard masks, run-length only for bottom-up 4-
// and 8-bit data, and the 12-byte core header only for bottom-up 1-, 4-, 8- or 24-bit bitmaps with
// sides up to 0xFFFF.
bool Writable(const Dib& dib, const BmpWriteOptions& o)
{
    const int bc = dib.bitCount;
    if (dib.width <= 0 || dib.height <= 0)
        return false;
    if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32)
        return false;
    if (dib.bits.size() != dib.Stride() * size_t(dib.height))
        return false;
    if (o.headerSize != 12 && o.headerSize != 40 && o.headerSize != 52 && o.headerSize != 56 && o.headerSize != 108 &&
        o.headerSize != 124)
        return false;
    if (o.runLength && (dib.topDown || (bc != 4 && bc != 8)))
        return false;
    if (o.headerSize == 12 &&
        (dib.topDown || o.runLength || bc == 16 || bc == 32 || dib.width > 0xFFFF || dib.height > 0xFFFF))
        return false;
    if (bc == 16 || bc == 32) {
        uint32_t m[3] = {dib.redMask, dib.greenMask, dib.blueMask};
        if (!StandardMasks(bc, m))
            return false;
    }
    return true;
}

} // namespace

std::optional<Dib> ReadBmp(std::span<const uint8_t> file, PictureError* error, size_t maxPixelBytes)
{
    // error is reset first so success leaves it none; on failure it holds the reason.
    Dib dib;
    if (error)
        *error = PictureError::none;
    if (!ReadBmpInto(file, maxPixelBytes, dib, error))
        return std::nullopt;
    return dib;
}

std::optional<PictureSize> ReadBmpSize(std::span<const uint8_t> file)
{
    // Only the headers are read, so a size may be given for a file that ReadBmp then refuses for
    // its bit count, compression or data.
    if (file.size() < kFileHeaderSize + 4 || file[0] != 'B' || file[1] != 'M')
        return std::nullopt;
    Header h;
    if (!ParseHeader(file, h) || h.width <= 0 || h.height == 0 || h.height < -int64_t(INT32_MAX))
        return std::nullopt;
    return PictureSize{h.width, h.height < 0 ? -h.height : h.height};
}

std::optional<Dib> LoadBmpFile(std::string_view path, PictureError* error, size_t maxPixelBytes)
{
    std::optional<std::vector<uint8_t>> bytes = files::ReadAll(path);
    // An unreadable file reports cannotRead; everything else is left to ReadBmp.
    if (!bytes) {
        if (error)
            *error = PictureError::cannotRead;
        return std::nullopt;
    }
    return ReadBmp(*bytes, error, maxPixelBytes);
}

std::vector<uint8_t> WriteBmp(const Dib& dib, const BmpWriteOptions& o)
{
    if (!Writable(dib, o))
        return {};
    const int bc = dib.bitCount;
    const bool core = o.headerSize == 12;
    const uint32_t defaultMasks16[3] = {0x7C00, 0x03E0, 0x001F};
    // Writable has already limited 32 bits to the 8-8-8 masks; at 16 bits only 5-5-5 counts as
    // default, so 5-6-5 is written as bit fields.
    const bool defaultMasks = bc == 32 || (bc == 16 && dib.redMask == defaultMasks16[0]);
    uint32_t compression = BI_RGB;
    if (o.runLength)
        compression = bc == 8 ? BI_RLE8 : BI_RLE4;
    else if ((bc == 16 || bc == 32) && (dib.compression == BI_BITFIELDS || !defaultMasks))
        compression = BI_BITFIELDS;

    std::vector<uint8_t> bits = o.runLength ? EncodeRunLength(dib) : dib.bits;
    // Masks go after the header only for the 40-byte one; longer headers carry them inside.
    const size_t maskBytes = compression == BI_BITFIELDS && o.headerSize == 40 ? 12 : 0;
    // The colour table is always written full, so an 8-bit file with a 40-byte header has its bits
    // at 14 + 40 + 1024 = 1078.
    const size_t entries = bc <= 8 ? size_t(1) << bc : 0;
    const size_t tableBytes = entries * (core ? 3 : 4);
    const size_t offBits = kFileHeaderSize + size_t(o.headerSize) + maskBytes + tableBytes;
    const uint64_t fileSize = uint64_t(offBits) + bits.size();
    if (fileSize > UINT32_MAX)
        return {};

    std::vector<uint8_t> out;
    out.reserve(size_t(fileSize));
    out.push_back('B');
    out.push_back('M');
    Put32(out, uint32_t(fileSize));
    Put32(out, 0);
    Put32(out, uint32_t(offBits));
    Put32(out, uint32_t(o.headerSize));
    if (core) {
        Put16(out, uint32_t(dib.width));
        Put16(out, uint32_t(dib.height));
        Put16(out, 1);
        Put16(out, uint32_t(bc));
    } else {
        Put32(out, uint32_t(dib.width));
        Put32(out, uint32_t(dib.topDown ? -dib.height : dib.height));
        Put16(out, 1);
        Put16(out, uint32_t(bc));
        Put32(out, compression);
        Put32(out, uint32_t(bits.size()));
        Put32(out, uint32_t(dib.xPelsPerMeter));
        Put32(out, uint32_t(dib.yPelsPerMeter));
        Put32(out, 0); // every colour table is full
        Put32(out, 0);
        const bool masks = compression == BI_BITFIELDS;
        if (o.headerSize >= 52) {
            Put32(out, masks ? dib.redMask : 0);
            Put32(out, masks ? dib.greenMask : 0);
            Put32(out, masks ? dib.blueMask : 0);
        }
        if (o.headerSize >= 56)
            Put32(out, 0); // no alpha channel
        if (o.headerSize >= 108) {
            Put32(out, kColorSpaceSrgb);
            out.insert(out.end(), 36 + 12, 0); // end points and gammas, unused with sRGB
        }
        if (o.headerSize >= 124) {
            Put32(out, kIntentImages);
            Put32(out, 0); // no profile
            Put32(out, 0);
            Put32(out, 0);
        }
        if (maskBytes) {
            Put32(out, dib.redMask);
            Put32(out, dib.greenMask);
            Put32(out, dib.blueMask);
        }
    }
    for (size_t i = 0; i < entries; ++i) {
        // Palette entries the Dib lacks are written black; core entries drop the fourth byte.
        RGBQUAD e = i < dib.colors.size() ? dib.colors[i] : RGBQUAD{};
        out.push_back(e.rgbBlue);
        out.push_back(e.rgbGreen);
        out.push_back(e.rgbRed);
        if (!core)
            out.push_back(0);
    }
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

bool SaveBmpFile(std::string_view path, const Dib& dib, const BmpWriteOptions& options)
{
    std::vector<uint8_t> bytes = WriteBmp(dib, options);
    // An empty result means the Dib or options were refused, so no file is written.
    if (bytes.empty())
        return false;
    return files::WriteAll(path, bytes.data(), bytes.size());
}

} // namespace pictures
