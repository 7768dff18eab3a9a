#include "tile_decoder.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/memory.h"

#include <jerror.h>

namespace zeq {

const uint8_t DitherMatrix4x4[4][4] = {
    {0, 4, 1, 5},
    {6, 2, 7, 3},
    {1, 5, 0, 4},
    {7, 3, 6, 2},
};

namespace {

// Dithering raises a channel by one step of its width when its dropped bits exceed the threshold
// t of the pixel's column, never past the top. Adding 7 - t to a red or blue sample (3 - t / 2 to
// a green one: its two dropped bits, doubled, exceed t exactly when they exceed t / 2) carries
// into the kept bits exactly then, and a sum past 0xFF stands for the top value. One addend per
// byte of a pixel (the unused byte gets 0), for the column phase k of scanline phase `row`.
uint32_t DitherCarry(int k, int row)
{
    const uint32_t t = DitherMatrix4x4[k][row];
    return (7 - t) | ((3 - (t >> 1)) << 8) | ((7 - t) << 16);
}

// The plain loops, for processors without the vector ones and as their yardstick in the tests.
inline uint32_t CarriedSample(uint32_t sample, uint32_t carry, uint32_t cut)
{
    const uint32_t sum = sample + carry;
    return (sum > 0xFF ? 0xFF : sum) & cut;
}

void PackDitheredPlain(const uint8_t* rgbx, int width, int y, uint16_t* out)
{
    uint32_t carry[4];
    for (int k = 0; k < 4; ++k)
        carry[k] = DitherCarry(k, y & 3);
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = rgbx + 4 * x;
        const uint32_t c = carry[x & 3];
        const uint32_t r = CarriedSample(p[0], c & 0xFF, 0xF8);
        const uint32_t g = CarriedSample(p[1], (c >> 8) & 0xFF, 0xFC);
        const uint32_t b = CarriedSample(p[2], c >> 16, 0xF8);
        out[x] = uint16_t((r << 8) | (g << 3) | (b >> 3));
    }
}

void PackTruncatedPlain(const uint8_t* rgbx, int width, uint16_t* out)
{
    for (int x = 0; x < width; ++x) {
        uint32_t p;
        std::memcpy(&p, rgbx + 4 * x, 4);
        out[x] = uint16_t(((p & 0xF8) << 8) | ((p >> 5) & 0x7E0) | ((p >> 19) & 0x1F));
    }
}

#if defined(__SSE2__)

// Eight pixels of four bytes (R, G, B, unused) in two registers, each sample already cut to its
// top 5, 6 and 5 bits and the unused byte zero, to eight texels. The low 16-bit halves (G, R)
// and the blues (shifted down to their 5 bits) are each packed to one register first, so the
// rest works on eight pixels at a time; pmaddwd by (1, 0) sign-extends the low half, which the
// signed pack then keeps whole.
inline __m128i TexelsOfCutSamples(__m128i a, __m128i b)
{
    const __m128i lowHalf = _mm_set1_epi32(1);
    const __m128i greenRed = _mm_packs_epi32(_mm_madd_epi16(a, lowHalf), _mm_madd_epi16(b, lowHalf));
    const __m128i blue = _mm_packs_epi32(_mm_srli_epi32(a, 19), _mm_srli_epi32(b, 19));
    const __m128i red = _mm_slli_epi16(greenRed, 8);
    const __m128i green = _mm_and_si128(_mm_srli_epi16(greenRed, 5), _mm_set1_epi16(0x07E0));
    return _mm_or_si128(_mm_or_si128(red, green), blue);
}

// The cut keeps the top 5, 6 and 5 bits of red, green and blue and clears the unused byte; with
// dithering, the carries go in first by a saturating add.
template <bool Dither> inline __m128i CutSamples(__m128i p, __m128i carry)
{
    if (Dither)
        p = _mm_adds_epu8(p, carry);
    return _mm_and_si128(p, _mm_set1_epi32(0x00F8FCF8));
}

// The dither addends of the four column phases rotated to start at phase r: lane k holds those
// of phase (r + k) mod 4.
inline __m128i RotateCarries(__m128i carry, int r)
{
    switch (r & 3) {
    case 1:
        return _mm_shuffle_epi32(carry, _MM_SHUFFLE(0, 3, 2, 1));
    case 2:
        return _mm_shuffle_epi32(carry, _MM_SHUFFLE(1, 0, 3, 2));
    case 3:
        return _mm_shuffle_epi32(carry, _MM_SHUFFLE(2, 1, 0, 3));
    default:
        return carry;
    }
}

template <bool Dither> inline void PackEightSse2(const uint8_t* rgbx, __m128i carry, uint16_t* out)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgbx));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgbx + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     TexelsOfCutSamples(CutSamples<Dither>(a, carry), CutSamples<Dither>(b, carry)));
}

// The texel loop over a row of four-byte pixels, eight at a time. The last one to seven come
// from a final group of eight that ends with the row and overlaps the one before (writing the
// same texels again); a row of fewer than eight goes through a padded copy. Nothing is read or
// written past the row. `carry` holds the dither addends of the four column phases.
template <bool Dither> void PackRowSse2(const uint8_t* rgbx, int width, __m128i carry, uint16_t* out)
{
    int x = 0;
    for (; x + 8 <= width; x += 8)
        PackEightSse2<Dither>(rgbx + 4 * x, carry, out + x);
    if (x == width)
        return;
    if (width >= 8) {
        x = width - 8;
        PackEightSse2<Dither>(rgbx + 4 * x, RotateCarries(carry, x), out + x);
        return;
    }
    uint8_t tail[32] = {};
    uint16_t packed[8];
    std::memcpy(tail, rgbx, size_t(width) * 4);
    PackEightSse2<Dither>(tail, carry, packed);
    std::memcpy(out, packed, size_t(width) * 2);
}

// The addends of the four column phases for each scanline phase, made once.
struct DitherCarryRows {
    alignas(16) uint32_t lanes[4][4];
    DitherCarryRows()
    {
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                lanes[row][k] = DitherCarry(k, row);
    }
};

const DitherCarryRows kDitherCarryRows;

inline __m128i DitherCarries128(int y)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kDitherCarryRows.lanes[y & 3]));
}

#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define ZEQ_PACK_AVX2 1

// The same sixteen pixels at a time with 256-bit registers. The packs work within each 128-bit
// half, which leaves the four groups of four texels in the order 0, 2, 1, 3; one permute puts
// them back.
template <bool Dither>
__attribute__((target("avx2"), always_inline)) inline void PackSixteenAvx2(const uint8_t* rgbx, __m256i carry,
                                                                           uint16_t* out)
{
    const __m256i cut = _mm256_set1_epi32(0x00F8FCF8);
    const __m256i lowHalf = _mm256_set1_epi32(1);
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rgbx));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rgbx + 32));
    if (Dither) {
        a = _mm256_adds_epu8(a, carry);
        b = _mm256_adds_epu8(b, carry);
    }
    a = _mm256_and_si256(a, cut);
    b = _mm256_and_si256(b, cut);
    const __m256i greenRed = _mm256_packs_epi32(_mm256_madd_epi16(a, lowHalf), _mm256_madd_epi16(b, lowHalf));
    const __m256i blue = _mm256_packs_epi32(_mm256_srli_epi32(a, 19), _mm256_srli_epi32(b, 19));
    const __m256i red = _mm256_slli_epi16(greenRed, 8);
    const __m256i green = _mm256_and_si256(_mm256_srli_epi16(greenRed, 5), _mm256_set1_epi16(0x07E0));
    const __m256i texels = _mm256_or_si256(_mm256_or_si256(red, green), blue);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute4x64_epi64(texels, 0xD8));
}

// The row sixteen pixels a step; the last one to fifteen by a final group of sixteen that ends
// with the row, or by the eight-wide loop for a row shorter than sixteen.
template <bool Dither>
__attribute__((target("avx2"))) void PackRowAvx2(const uint8_t* rgbx, int width, int y, uint16_t* out)
{
    const __m128i carry128 = DitherCarries128(y);
    if (width < 16)
        return PackRowSse2<Dither>(rgbx, width, carry128, out);
    const __m256i carry = _mm256_broadcastsi128_si256(carry128);
    const size_t end = size_t(width);
    size_t x = 0;
    for (; x + 16 <= end; x += 16)
        PackSixteenAvx2<Dither>(rgbx + 4 * x, carry, out + x);
    if (x < end) {
        x = end - 16;
        PackSixteenAvx2<Dither>(rgbx + 4 * x, _mm256_broadcastsi128_si256(RotateCarries(carry128, int(x))), out + x);
    }
}

bool HaveAvx2()
{
    static const bool have = [] {
        __builtin_cpu_init(); // harmless after start-up, needed should a static constructor decode
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return have;
}

#endif

} // namespace

bool PackingLoopAvailable(PackingLoop loop)
{
    switch (loop) {
    case PackingLoop::Plain:
        return true;
    case PackingLoop::Sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case PackingLoop::Avx2:
#if defined(ZEQ_PACK_AVX2) && defined(__SSE2__)
        return HaveAvx2();
#else
        return false;
#endif
    }
    return false;
}

namespace {

PackingLoop WidestPackingLoop()
{
    if (PackingLoopAvailable(PackingLoop::Avx2))
        return PackingLoop::Avx2;
    if (PackingLoopAvailable(PackingLoop::Sse2))
        return PackingLoop::Sse2;
    return PackingLoop::Plain;
}

// One packing of one row by one loop; the truncating ones ignore the row index.
using RowPacker = void (*)(const uint8_t* rgbx, int width, int y, uint16_t* out);

template <bool Dither> void PackPlainRow(const uint8_t* rgbx, int width, int y, uint16_t* out)
{
    if (Dither)
        PackDitheredPlain(rgbx, width, y, out);
    else
        PackTruncatedPlain(rgbx, width, out);
}

#if defined(__SSE2__)
template <bool Dither> void PackSse2Row(const uint8_t* rgbx, int width, int y, uint16_t* out)
{
    PackRowSse2<Dither>(rgbx, width, Dither ? DitherCarries128(y) : _mm_setzero_si128(), out);
}
#endif

// The chosen loop, or the next narrower one the processor has.
RowPacker ChooseRowPacker(bool dither, [[maybe_unused]] PackingLoop loop)
{
#if defined(ZEQ_PACK_AVX2) && defined(__SSE2__)
    if (loop == PackingLoop::Avx2 && HaveAvx2())
        return dither ? PackRowAvx2<true> : PackRowAvx2<false>;
#endif
#if defined(__SSE2__)
    if (loop != PackingLoop::Plain)
        return dither ? PackSse2Row<true> : PackSse2Row<false>;
#endif
    return dither ? PackPlainRow<true> : PackPlainRow<false>;
}

RowPacker WidestRowPacker(bool dither)
{
    static const RowPacker dithering = ChooseRowPacker(true, WidestPackingLoop());
    static const RowPacker truncating = ChooseRowPacker(false, WidestPackingLoop());
    return dither ? dithering : truncating;
}

} // namespace

void PackDitheredRgbx(const uint8_t* rgbx, int width, int y, uint16_t* out, PackingLoop loop)
{
    ChooseRowPacker(true, loop)(rgbx, width, y, out);
}

void PackTruncatedRgbx(const uint8_t* rgbx, int width, uint16_t* out, PackingLoop loop)
{
    ChooseRowPacker(false, loop)(rgbx, width, 0, out);
}

void PackDitheredRgbx(const uint8_t* rgbx, int width, int y, uint16_t* out)
{
    WidestRowPacker(true)(rgbx, width, y, out);
}

void PackTruncatedRgbx(const uint8_t* rgbx, int width, uint16_t* out) { WidestRowPacker(false)(rgbx, width, 0, out); }

// ---- memory source --------------------------------------------------------------------------

namespace {

struct TileMemorySource {
    jpeg_source_mgr pub;
    JOCTET* buffer; // kSourceChunk bytes
    bool startOfFile;
    const uint8_t* bytes;
    size_t nextChunk;
    size_t count;
    size_t wholeChunks;
    size_t remainder;
};

void InitSource(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<TileMemorySource*>(cinfo->src);
    src->startOfFile = true;
    src->nextChunk = 0;
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<TileMemorySource*>(cinfo->src);
    size_t n = 0;
    if (src->nextChunk < src->wholeChunks) {
        n = kSourceChunk;
    } else if (src->nextChunk == src->wholeChunks && src->remainder != 0) {
        n = src->remainder;
    }
    if (n != 0) {
        std::memcpy(src->buffer, src->bytes + src->nextChunk * kSourceChunk, n);
        ++src->nextChunk;
    } else {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A stream cut short still ends: hand the decoder an end-of-image marker.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    src->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    auto* src = reinterpret_cast<TileMemorySource*>(cinfo->src);
    size_t left = size_t(count);
    while (left > src->pub.bytes_in_buffer) {
        left -= src->pub.bytes_in_buffer;
        FillInputBuffer(cinfo);
    }
    src->pub.next_input_byte += left;
    src->pub.bytes_in_buffer -= left;
}

void TermSource(j_decompress_ptr) {}

} // namespace

void InstallTileMemorySource(j_decompress_ptr cinfo)
{
    if (!cinfo->src) {
        auto* src = static_cast<TileMemorySource*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(TileMemorySource)));
        std::memset(src, 0, sizeof *src);
        src->buffer = static_cast<JOCTET*>(
            (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kSourceChunk));
        cinfo->src = &src->pub;
    }
    auto* src = reinterpret_cast<TileMemorySource*>(cinfo->src);
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInputBuffer;
    src->pub.skip_input_data = SkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
}

void SetTileMemorySourceBuffer(j_decompress_ptr cinfo, const uint8_t* bytes, size_t count)
{
    auto* src = reinterpret_cast<TileMemorySource*>(cinfo->src);
    src->bytes = bytes;
    src->count = count;
    src->nextChunk = 0;
    src->wholeChunks = count / kSourceChunk;
    src->remainder = count % kSourceChunk;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
}

// ---- the shared decompressor ---------------------------------------------------------------

namespace {

// A progressive stream may repeat scans without end, each one a full pass over the coefficients;
// past this many, the tile is treated as broken.
constexpr int kMaxScans = 100;

void StopAfterTooManyScans(j_common_ptr cinfo)
{
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        ERREXIT(cinfo, JERR_BAD_PROGRESSION);
}

TileDecoder g_decoder;

void TileJpegErrorExit(j_common_ptr cinfo)
{
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message); // formatted, never shown
    longjmp(reinterpret_cast<TileErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings go through the library's standard emit_message, which would print the first one; the
// engine shows nothing.
void SilentOutputMessage(j_common_ptr) {}

void DestroyDecoder(TileDecoder& d)
{
    if (d.cinfo) {
        jpeg_destroy_decompress(d.cinfo);
        GlobalFree(d.cinfo);
        d.cinfo = nullptr;
    }
    d.refCount = 0;
}

} // namespace

TileDecoder::~TileDecoder() { DestroyDecoder(*this); }

int TileDecoderRefCount(const TileDecoder& d) { return d.refCount; }

int AcquireTileDecoder(TileDecoder& d)
{
    if (d.refCount > 0) {
        ++d.refCount;
        return 0;
    }
    d.refCount = 1;
    if (setjmp(d.error.jump)) {
        ReleaseTileDecoder(d);
        return 1;
    }
    d.cinfo = static_cast<jpeg_decompress_struct*>(GlobalAlloc(GPTR, sizeof(jpeg_decompress_struct)));
    if (!d.cinfo) {
        d.refCount = 0;
        return 1;
    }
    d.cinfo->err = jpeg_std_error(&d.error.pub);
    d.error.pub.error_exit = TileJpegErrorExit;
    d.error.pub.output_message = SilentOutputMessage;
    jpeg_create_decompress(d.cinfo);
    d.progress.progress_monitor = StopAfterTooManyScans;
    d.cinfo->progress = &d.progress;
    InstallTileMemorySource(d.cinfo);
    return 0;
}

void ReleaseTileDecoder(TileDecoder& d)
{
    if (d.refCount > 1)
        --d.refCount;
    else if (d.refCount == 1)
        DestroyDecoder(d);
}

int DecodeTile(TileDecoder& d, const uint8_t* jpeg, size_t count, uint16_t* texels, int pitchTexels, unsigned flags,
               int expectedWidth, int expectedHeight)
{
    // No object with a destructor may live in this frame: errors leave it by long jump.
    jpeg_decompress_struct* cinfo = d.cinfo;
    if (!cinfo)
        return 1;
    if (setjmp(d.error.jump)) {
        // The decompressor is kept for the next tile; the caller releases it as after a success.
        jpeg_abort_decompress(cinfo);
        return 1;
    }
    SetTileMemorySourceBuffer(cinfo, jpeg, count);
    jpeg_read_header(cinfo, TRUE);
    const unsigned dct = (flags >> 2) & 3;
    cinfo->dct_method = dct == 0 ? JDCT_ISLOW : dct == kDctFast ? JDCT_IFAST : JDCT_ISLOW;
    cinfo->dither_mode = JDITHER_NONE;
    // Four bytes a pixel (the library's own layout of the same RGB values) let the packing loops
    // take whole pixels in vector lanes. The library's own RGB565 output truncates exactly
    // like the truncating packing, but its conversion is plain C and slower than its vectorised
    // RGB conversion followed by the loop. The undefined packings take three bytes and write
    // nothing.
    const unsigned packing = flags & 3;
    const bool fourBytes = packing == kPackTruncate || packing == kPackDither;
    cinfo->out_color_space = fourBytes ? JCS_EXT_RGBX : JCS_RGB;
    jpeg_calc_output_dimensions(cinfo);
    // The texel buffer is sized from the tile record: an image of any other size, or one that
    // does not come out as RGB, is refused rather than written past the buffer.
    if (int(cinfo->output_width) != expectedWidth || int(cinfo->output_height) != expectedHeight ||
        cinfo->out_color_components != (fourBytes ? 4 : 3))
        ERREXIT(cinfo, JERR_WIDTH_OVERFLOW);
    const unsigned bytesPerPixel = fourBytes ? 4 : 3;
    // Each scanline starts one byte past an aligned address: into aligned rows the library's
    // colour conversion writes with stores that bypass the cache, and the packing that reads the
    // row right after would then wait on memory (three times the decode time for a 65-texel tile).
    // Two rows a call: a 4:2:0 stream's upsampler makes its rows in pairs and hands both out in
    // one call. A call only hands out rows after all the decoding it needs, so a failing stream
    // stops with exactly the rows before it packed, as row by row.
    constexpr int kRowsPerCall = 2;
    JSAMPARRAY lines = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                   cinfo->output_width * bytesPerPixel + 1, kRowsPerCall);
    for (int k = 0; k < kRowsPerCall; ++k)
        lines[k] += 1;
    jpeg_start_decompress(cinfo);
    if (fourBytes) {
        const RowPacker pack = WidestRowPacker(packing == kPackDither);
        const int width = int(cinfo->output_width);
        uint16_t* row = texels;
        while (cinfo->output_scanline < cinfo->output_height) {
            const int y = int(cinfo->output_scanline);
            const int rows = int(jpeg_read_scanlines(cinfo, lines, kRowsPerCall));
            for (int k = 0; k < rows; ++k, row += pitchTexels)
                pack(lines[k], width, y + k, row);
        }
    } else {
        while (cinfo->output_scanline < cinfo->output_height)
            jpeg_read_scanlines(cinfo, lines, kRowsPerCall);
    }
    jpeg_finish_decompress(cinfo);
    return 0;
}

int TileDecoderRefCount() { return TileDecoderRefCount(g_decoder); }
int AcquireTileDecoder() { return AcquireTileDecoder(g_decoder); }
void ReleaseTileDecoder() { ReleaseTileDecoder(g_decoder); }
int DecodeTile(const uint8_t* jpeg, size_t count, uint16_t* texels, int pitchTexels, unsigned flags, int expectedWidth,
               int expectedHeight)
{
    return DecodeTile(g_decoder, jpeg, count, texels, pitchTexels, flags, expectedWidth, expectedHeight);
}

} // namespace zeq
