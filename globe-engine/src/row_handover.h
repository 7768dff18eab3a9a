// Hands a frame's rows to the surface's rows-drawn callback: a band as soon as its worker has
// drawn the frame's last batch into it, on that worker, and every row not handed over that way
// once the frame is drawn, on the calling thread.
#pragma once

#include "worker_pool.h"
#include "zeq/zeqlib.h"

namespace zeq {

// Bands a frame is split into at most (four per thread).
constexpr int kBandsPerThread = 4;
constexpr int kMaxBands = kBandsPerThread * kMaxRenderThreads;

class RowHandover {
public:
    // `callback` null: nothing is ever handed over and every call below returns at once.
    RowHandover(ZeqRowsDrawn callback, void* context, int height, const RowExtents* extents)
        : callback_(callback), context_(context), height_(height), extents_(extents)
    {
    }
    RowHandover(const RowHandover&) = delete;
    RowHandover& operator=(const RowHandover&) = delete;

    bool Wanted() const { return callback_ != nullptr; }

    // Band `band` (rows top <= y < bottom, cut to the surface) will not be written again: handed
    // over now, on the calling thread. Bands are numbered from the top, one call per band a frame;
    // different bands may be handed over on different threads at once.
    void PassBand(int band, int top, int bottom)
    {
        if (!callback_ || band < 0 || band >= kMaxBands)
            return;
        top = top < 0 ? 0 : top;
        bottom = bottom > height_ ? height_ : bottom;
        passed_[band] = true;
        top_[band] = top;
        bottom_[band] = bottom;
        if (top < bottom)
            callback_(context_, top, bottom, extents_);
    }

    // The frame is drawn: every row no band took is handed over, in ranges from the top. Called
    // once, on the calling thread, after every worker that passed a band is done.
    void PassRest()
    {
        if (!callback_)
            return;
        int from = 0;
        for (int b = 0; b < kMaxBands; ++b) {
            if (!passed_[b] || top_[b] >= bottom_[b])
                continue;
            if (from < top_[b])
                callback_(context_, from, top_[b], extents_);
            from = bottom_[b];
        }
        if (from < height_)
            callback_(context_, from, height_, extents_);
    }

private:
    ZeqRowsDrawn callback_;
    void* context_;
    int height_;
    const RowExtents* extents_;
    // Per band, written only by the worker that passed it.
    bool passed_[kMaxBands] = {};
    int top_[kMaxBands] = {};
    int bottom_[kMaxBands] = {};
};

} // namespace zeq
