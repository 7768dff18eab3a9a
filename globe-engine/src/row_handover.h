// Hands a frame's rows to the surface's two row callbacks. Rows to draw: a band just before its
// worker first draws into it, on that worker, and every row not passed that way on the calling
// thread before the first pixel is written elsewhere (or at the end, for a render that drew
// nothing). Rows drawn: a band as soon as its worker has drawn the frame's last batch into it, on
// that worker, and every row not handed over that way once the frame is drawn, on the calling
// thread.
#pragma once

#include "worker_pool.h"
#include "zeq/zeqlib.h"

namespace zeq {

// Bands a frame is split into at most (four per thread).
constexpr int kBandsPerThread = 4;
constexpr int kMaxBands = kBandsPerThread * kMaxRenderThreads;

class RowHandover {
public:
    // A null callback is never called, and every call below for it returns at once.
    RowHandover(ZeqRowsDrawn drawn, void* drawnContext, ZeqRowsToDraw toDraw, void* toDrawContext, int height,
                const RowExtents* extents)
        : drawn_(drawn), drawnContext_(drawnContext), toDraw_(toDraw), toDrawContext_(toDrawContext),
          height_(height), extents_(extents)
    {
    }
    RowHandover(const RowHandover&) = delete;
    RowHandover& operator=(const RowHandover&) = delete;

    bool WantsDrawn() const { return drawn_ != nullptr; }
    bool WantsToDraw() const { return toDraw_ != nullptr; }

    // Band `band` (rows top <= y < bottom, cut to the surface) is about to be drawn for the first
    // time: passed to the rows-to-draw callback now, on the calling thread. One call per band a
    // frame, before any PrepareRest; different bands may be passed on different threads at once.
    void PrepareBand(int band, int top, int bottom)
    {
        if (toDraw_ && Cut(band, top, bottom, prepared_))
            toDraw_(toDrawContext_, top, bottom);
    }

    // Every row no PrepareBand passed goes to the rows-to-draw callback, in ranges from the top, on
    // the calling thread, while no worker draws. Later calls pass nothing.
    void PrepareRest()
    {
        if (!toDraw_ || restPrepared_)
            return;
        restPrepared_ = true;
        ForEachRest(prepared_, [this](int top, int bottom) { toDraw_(toDrawContext_, top, bottom); });
    }

    // Band `band` will not be written again: handed over now, on the calling thread. Bands are
    // numbered from the top, one call per band a frame; different bands may be handed over on
    // different threads at once.
    void PassBand(int band, int top, int bottom)
    {
        if (drawn_ && Cut(band, top, bottom, passed_))
            drawn_(drawnContext_, top, bottom, extents_);
    }

    // The frame is drawn: every row no band took is handed over, in ranges from the top. Called
    // once, on the calling thread, after every worker that passed a band is done.
    void PassRest()
    {
        if (drawn_)
            ForEachRest(passed_, [this](int top, int bottom) { drawn_(drawnContext_, top, bottom, extents_); });
    }

private:
    struct BandRows {
        // Per band, written only by the worker that passed it.
        bool passed[kMaxBands] = {};
        int top[kMaxBands] = {};
        int bottom[kMaxBands] = {};
    };

    // Records band `band` as passed with its rows cut to the surface; whether any row is left.
    bool Cut(int band, int& top, int& bottom, BandRows& bands) const
    {
        if (band < 0 || band >= kMaxBands)
            return false;
        top = top < 0 ? 0 : top;
        bottom = bottom > height_ ? height_ : bottom;
        bands.passed[band] = true;
        bands.top[band] = top;
        bands.bottom[band] = bottom;
        return top < bottom;
    }

    // Calls `f(top, bottom)` for each range of rows between and after the passed bands.
    template <class F> void ForEachRest(const BandRows& bands, F f) const
    {
        int from = 0;
        for (int b = 0; b < kMaxBands; ++b) {
            if (!bands.passed[b] || bands.top[b] >= bands.bottom[b])
                continue;
            if (from < bands.top[b])
                f(from, bands.top[b]);
            from = bands.bottom[b];
        }
        if (from < height_)
            f(from, height_);
    }

    ZeqRowsDrawn drawn_;
    void* drawnContext_;
    ZeqRowsToDraw toDraw_;
    void* toDrawContext_;
    int height_;
    const RowExtents* extents_;
    BandRows passed_;
    BandRows prepared_;
    bool restPrepared_ = false;
};

} // namespace zeq
