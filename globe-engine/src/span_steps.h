// The per-pixel steps of a span's texel coordinates, as the span fillers' integer divisions give
// them, found without a division.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zeq {

// Spans up to this long take their steps from a multiplication; longer ones divide.
constexpr int kReciprocalSteps = 32;

struct StepReciprocals {
    double of[kReciprocalSteps + 1];
    constexpr StepReciprocals() : of{}
    {
        for (int n = 1; n <= kReciprocalSteps; ++n)
            of[n] = 1.0 / n;
    }
};
inline constexpr StepReciprocals kStepReciprocals;

#if defined(__SSE2__)
// The steps (ue - us) / n and (ve - vs) / n truncated toward zero, for the ends packed as
// (us, vs, ue, ve), in the two low lanes; for n = 1, where no step is taken, they may be anything.
// A difference d of two ints is an exact double of magnitude below 2^32, and d * fl(1/n), rounded,
// then moved 2^-8 away from zero (rounded again), lies within 2^-19 of d / n +- 2^-8. An exact
// quotient k thus lands strictly between k and the next integer away from zero; any other quotient
// lies at least 1/n >= 2^-5 from the integers around it, and the shift leaves it short of the
// next. Truncating gives the integer quotient, an int when n > 1.
inline __m128i PackedSpanSteps(int n, __m128i ends)
{
    const __m128d start = _mm_cvtepi32_pd(ends);
    const __m128d end = _mm_cvtepi32_pd(_mm_shuffle_epi32(ends, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128d d = _mm_sub_pd(end, start);
    if (unsigned(n - 1) < unsigned(kReciprocalSteps)) [[likely]] {
        const __m128d away = _mm_or_pd(_mm_and_pd(d, _mm_set1_pd(-0.0)), _mm_set1_pd(0x1p-8));
        return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(d, _mm_set1_pd(kStepReciprocals.of[n])), away));
    }
    // The quotient is off by less than 2^-20 / n, less than its distance to any integer it is not.
    return _mm_cvttpd_epi32(_mm_div_pd(d, _mm_set1_pd(double(n))));
}
#endif

// PackedSpanSteps for ends given one by one (n >= 1).
inline void SpanSteps(int n, int us, int ue, int vs, int ve, int* du, int* dv)
{
#if defined(__SSE2__)
    const __m128i q = PackedSpanSteps(n, _mm_set_epi32(ve, ue, vs, us));
    *du = _mm_cvtsi128_si32(q);
    *dv = _mm_cvtsi128_si32(_mm_shuffle_epi32(q, 1));
#else
    *du = int((int64_t(ue) - us) / n);
    *dv = int((int64_t(ve) - vs) / n);
#endif
}

} // namespace zeq
