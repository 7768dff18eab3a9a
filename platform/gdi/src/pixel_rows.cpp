// Whole-run pixel loops: 16-bit to 32-bit and 24-bit conversion (plain, SSE2, AVX2) and fills.
#include "pixel_rows.h"

#include "platform/fill.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Defined only for x86-64 with a GNU-style compiler; SSE2 belongs to every x86-64 processor, so
// only AVX2 is checked at run time.
#define GDI_VECTOR_LOOPS 1
#endif

namespace gdi {
namespace {

enum class Source16 { Rgb565, Rgb555 };

// One 16-bit pixel widened to 0x00RRGGBB, each channel by repeating its bits as PixelFormat does.
template <Source16 S>
inline uint32_t Widen(uint32_t p)
{
    // Blue is the low 5 bits in both layouts.
    uint32_t r, g, b = p & 0x1F;
    if constexpr (S == Source16::Rgb565) {
        r = (p >> 11) & 0x1F;
        g = (p >> 5) & 0x3F;
        // The 6-bit green is repeated once shifted: 0x3F gives 0xFC | 0x03 = 0xFF.
        g = (g << 2) | (g >> 4);
    } else {
        r = (p >> 10) & 0x1F;
        g = (p >> 5) & 0x1F;
        g = (g << 3) | (g >> 2);
    }
    // 5-bit channels: 0x10 becomes 0x80 | 0x04 = 0x84, and 0x1F becomes 0xFF; so 565 pixel 0xF800
    // widens to 0xFF0000.
    r = (r << 3) | (r >> 2);
    b = (b << 3) | (b >> 2);
    return (r << 16) | (g << 8) | b;
}

// Little-endian, as ReadRaw reads 16-bit pixels.
inline uint32_t Read16(const BYTE* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }

inline void Write32(BYTE* p, uint32_t v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
    p[2] = BYTE(v >> 16);
    // The fourth byte is always 0, the top byte of 0x00RRGGBB.
    p[3] = 0;
}

inline void Write24(BYTE* p, uint32_t v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
    p[2] = BYTE(v >> 16);
}

// Also finishes the tail the vector loops leave; a count of 0 or less writes nothing.
template <Source16 S>
void PlainTo32(const BYTE* src, BYTE* dst, int count)
{
    for (int i = 0; i < count; ++i)
        Write32(dst + 4 * i, Widen<S>(Read16(src + 2 * i)));
}

template <Source16 S>
void PlainTo24(const BYTE* src, BYTE* dst, int count)
{
    for (int i = 0; i < count; ++i)
        Write24(dst + 3 * i, Widen<S>(Read16(src + 2 * i)));
}

#ifdef GDI_VECTOR_LOOPS

// Eight 16-bit pixels to their 8-bit channels in 16-bit lanes, with the same bit repetition as
// Widen: blue | green << 8 in `blueGreen`, red in `red`.
template <Source16 S>
inline void Channels128(__m128i p, __m128i* blueGreen, __m128i* red)
{
    // In 16-bit lanes, top5 keeps a channel's five bits at the top of a byte and low3 keeps its
    // repeated top three bits below them.
    const __m128i top5 = _mm_set1_epi16(0xF8);
    const __m128i low3 = _mm_set1_epi16(0x07);
    __m128i r, g;
    if constexpr (S == Source16::Rgb565) {
        // 565 red: p >> 8 puts bits 15..11 at 7..3, and p >> 13 brings bits 15..13 to 2..0; the
        // logical shift leaves nothing above them, so no mask is needed.
        r = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 8), top5), _mm_srli_epi16(p, 13));
        // 565 green: p >> 3 puts bits 10..5 at 7..2, and p >> 9 brings bits 10..9 to 1..0.
        g = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 3), _mm_set1_epi16(0xFC)),
                         _mm_and_si128(_mm_srli_epi16(p, 9), _mm_set1_epi16(0x03)));
    } else {
        // 555 red sits in bits 14..10; low3 after p >> 12 also drops the unused bit 15, which
        // would land in bit 3.
        r = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 7), top5), _mm_and_si128(_mm_srli_epi16(p, 12), low3));
        g = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 2), top5), _mm_and_si128(_mm_srli_epi16(p, 7), low3));
    }
    // Blue: p << 3 puts bits 4..0 at 7..3, and p >> 2 brings bits 4..2 to 2..0.
    __m128i b = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(p, 3), top5), _mm_and_si128(_mm_srli_epi16(p, 2), low3));
    *blueGreen = _mm_or_si128(b, _mm_slli_epi16(g, 8));
    *red = r;
}

// Eight pixels a pass: interleaving the blueGreen and red lanes gives each pixel the bytes blue,
// green, red, 0, since red's high byte is 0; the remainder goes to the plain loop.
template <Source16 S>
void Sse2To32(const BYTE* src, BYTE* dst, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i blueGreen, red;
        Channels128<S>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i)), &blueGreen, &red);
        // The low unpack holds pixels 0-3 and the high one pixels 4-7.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), _mm_unpacklo_epi16(blueGreen, red));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i + 16), _mm_unpackhi_epi16(blueGreen, red));
    }
    PlainTo32<S>(src + 2 * i, dst + 4 * i, count - i);
}

// The same channel arithmetic on sixteen pixels; the unpacks work within each 128-bit half, so
// the halves are put back in order before the stores.
template <Source16 S>
__attribute__((target("avx2"))) void Avx2To32(const BYTE* src, BYTE* dst, int count)
{
    // The target attribute compiles this with AVX2 without enabling it for the whole file; it is
    // reached only when ActiveRowLoops chose Avx2.
    const __m256i top5 = _mm256_set1_epi16(0xF8);
    const __m256i low3 = _mm256_set1_epi16(0x07);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * i));
        __m256i r, g;
        if constexpr (S == Source16::Rgb565) {
            r = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(p, 8), top5), _mm256_srli_epi16(p, 13));
            g = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(p, 3), _mm256_set1_epi16(0xFC)),
                                _mm256_and_si256(_mm256_srli_epi16(p, 9), _mm256_set1_epi16(0x03)));
        } else {
            r = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(p, 7), top5),
                                _mm256_and_si256(_mm256_srli_epi16(p, 12), low3));
            g = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(p, 2), top5),
                                _mm256_and_si256(_mm256_srli_epi16(p, 7), low3));
        }
        __m256i b = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(p, 3), top5),
                                    _mm256_and_si256(_mm256_srli_epi16(p, 2), low3));
        __m256i blueGreen = _mm256_or_si256(b, _mm256_slli_epi16(g, 8));
        __m256i low = _mm256_unpacklo_epi16(blueGreen, r);  // pixels 0-3 and 8-11
        __m256i high = _mm256_unpackhi_epi16(blueGreen, r); // pixels 4-7 and 12-15
        // Selector 0x20 joins the low halves of low and high (pixels 0-3, 4-7); 0x31 joins their
        // high halves (8-11, 12-15).
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i + 32), _mm256_permute2x128_si256(low, high, 0x31));
    }
    // Fewer than 16 pixels left go through the SSE2 loop, and its own remainder through the plain
    // one.
    Sse2To32<S>(src + 2 * i, dst + 4 * i, count - i);
}

// Four 0x00RRGGBB pixels packed to twelve bytes and stored exactly (no byte past them written).
__attribute__((target("avx2"))) inline void Store12(BYTE* dst, __m128i four)
{
    // The byte shuffle picks blue, green and red of each four-byte pixel and drops the zero fourth
    // byte; the -1 lanes become 0.
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    __m128i packed = _mm_shuffle_epi8(four, pack);
    // Eight bytes, then four through memcpy, so exactly 12 are written.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), packed);
    uint32_t tail = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(packed, 8)));
    std::memcpy(dst + 8, &tail, 4);
}

// Uses the 128-bit channel arithmetic: eight pixels a pass, 24 output bytes as two stores of 12.
template <Source16 S>
__attribute__((target("avx2"))) void Avx2To24(const BYTE* src, BYTE* dst, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i blueGreen, red;
        Channels128<S>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i)), &blueGreen, &red);
        Store12(dst + 3 * i, _mm_unpacklo_epi16(blueGreen, red));
        Store12(dst + 3 * i + 12, _mm_unpackhi_epi16(blueGreen, red));
    }
    PlainTo24<S>(src + 2 * i, dst + 3 * i, count - i);
}

bool HaveAvx2()
{
    __builtin_cpu_init(); // needed should this run inside a static constructor
    return __builtin_cpu_supports("avx2") != 0;
}

#endif

// The environment can only lower the choice: plain forces the plain loops, sse2 caps at SSE2
// through the Plain < Sse2 < Avx2 order, and any other value is ignored.
RowLoops ChooseRowLoops()
{
    RowLoops best = RowLoops::Plain;
#ifdef GDI_VECTOR_LOOPS
    best = HaveAvx2() ? RowLoops::Avx2 : RowLoops::Sse2;
#endif
    const char* wanted = std::getenv("ATLAS_GDI_LOOPS");
    if (!wanted)
        return best;
    std::string_view w(wanted);
    if (w == "plain")
        return RowLoops::Plain;
    if (w == "sse2")
        return std::min(best, RowLoops::Sse2);
    return best;
}

enum class Target { Rgb32, Rgb24 };

template <Source16 S>
RowConverter Converter(Target target, RowLoops loops)
{
#ifdef GDI_VECTOR_LOOPS
    if (target == Target::Rgb32)
        return loops == RowLoops::Avx2 ? Avx2To32<S> : loops == RowLoops::Sse2 ? Sse2To32<S> : PlainTo32<S>;
    // There is no SSE2 loop to 24 bits, so an SSE2 choice gets the plain one.
    return loops == RowLoops::Avx2 ? Avx2To24<S> : PlainTo24<S>;
#else
    (void)loops;
    return target == Target::Rgb32 ? PlainTo32<S> : PlainTo24<S>;
#endif
}

bool Masks(const PixelFormat& f, DWORD red, DWORD green, DWORD blue)
{
    // Exact comparison: a layout with any other masks finds no loop.
    return f.RedMask() == red && f.GreenMask() == green && f.BlueMask() == blue;
}

} // namespace

RowLoops ActiveRowLoops()
{
    // A static local is initialised once and thread-safely, so the environment is read on the
    // first call only.
    static const RowLoops loops = ChooseRowLoops();
    return loops;
}

// The source must be 16 bits with exactly 565 or 555 masks; the destination 32 bits with 8-8-8
// masks, or 24 bits, which PixelFormat always gives 8-8-8 masks.
RowConverter FindRowConverter(const PixelFormat& src, const PixelFormat& dst)
{
    if (src.BitsPerPixel() != 16)
        return nullptr;
    Target target;
    if (dst.BitsPerPixel() == 32 && Masks(dst, 0xFF0000, 0x00FF00, 0x0000FF))
        target = Target::Rgb32;
    else if (dst.BitsPerPixel() == 24)
        target = Target::Rgb24;
    else
        return nullptr;
    if (Masks(src, 0xF800, 0x07E0, 0x001F))
        return Converter<Source16::Rgb565>(target, ActiveRowLoops());
    if (Masks(src, 0x7C00, 0x03E0, 0x001F))
        return Converter<Source16::Rgb555>(target, ActiveRowLoops());
    return nullptr;
}

void FillRow(BYTE* row, int x, int count, int bpp, uint32_t value)
{
    // A count of 0 or less writes nothing.
    if (count <= 0)
        return;
    switch (bpp) {
    case 8:
        // Only the low byte of the value is used.
        std::memset(row + x, int(value & 0xFF), size_t(count));
        break;
    case 16:
        platform::Fill16(row + 2 * ptrdiff_t(x), size_t(count), uint16_t(value));
        break;
    case 24: {
        // One pixel, then the filled part copied onto what follows it, doubling each time.
        BYTE* p = row + 3 * ptrdiff_t(x);
        Write24(p, value);
        // Example, count 5: total 15; done goes 3, 6, 12, then 3 more to 15. Each copy is at most
        // what is done, so source and destination never overlap.
        size_t done = 3, total = size_t(count) * 3;
        while (done < total) {
            size_t n = std::min(done, total - done);
            std::memcpy(p + done, p, n);
            done += n;
        }
        break;
    }
    case 32:
        platform::Fill32(row + 4 * ptrdiff_t(x), size_t(count), value);
        break;
    default:
        // 1-bit and 4-bit pixels go one by one through WriteRaw, which keeps neighbouring pixels
        // sharing a byte.
        for (int i = 0; i < count; ++i)
            WriteRaw(row, x + i, bpp, value);
        break;
    }
}

} // namespace gdi
