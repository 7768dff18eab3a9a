// Sharing a transfer's rows out over the transfer threads, and the size from which it pays.
#include "shared_rows.h"

#include "transfer_workers.h"

#include "platform/gdi.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace gdi {
namespace {

// Below this many pixels a transfer stays on the calling thread. Waking the helpers costs the
// caller a few microseconds and each helper as much again before it joins, and a shared copy
// leaves the lines it read and wrote in the helpers' caches, where the caller's next pass over
// them (the view's clear, the screen's composition) has to fetch them. Measured on frames: the
// globe control's drag copies (156k pixels at 640x480, 386k at 1024x768) and the globe view's
// turning copy at 1024x768 (520k) made the frame slower shared, though the last copy itself ran a
// quarter faster; the view's turning copies at 1920x1080 (1.04M) and 3840x2160 (4.1M) made it
// faster.
constexpr int64_t kDefaultThreshold = 768 << 10;
// Pixels in a piece: small enough for the pieces to even out between the threads, large enough
// that taking one (an atomic step) is nothing beside copying it.
constexpr int64_t kDefaultPiecePixels = 16384;

std::atomic<int64_t> g_threshold{kDefaultThreshold};
std::atomic<int64_t> g_piecePixels{kDefaultPiecePixels};
std::atomic<long long> g_sharedTransfers{0};

class PieceWork final : public SharedWork {
public:
    PieceWork(const std::vector<RECT>& pieces, RowPieceFunction function, void* context)
        : pieces_(pieces), function_(function), context_(context)
    {}

    int Work() override
    {
        int done = 0;
        for (size_t i = next_.fetch_add(1, std::memory_order_relaxed); i < pieces_.size();
             i = next_.fetch_add(1, std::memory_order_relaxed)) {
            function_(context_, pieces_[i]);
            ++done;
        }
        return done;
    }

private:
    const std::vector<RECT>& pieces_;
    RowPieceFunction function_;
    void* context_;
    std::atomic<size_t> next_{0};
};

} // namespace

void ForEachRowPiece(const std::vector<RECT>& areas, RowPieceFunction function, void* context)
{
    int64_t pixels = 0;
    for (const RECT& a : areas)
        pixels += int64_t(a.right - a.left) * (a.bottom - a.top);
    const int threads = TransferThreads();
    if (threads <= 1 || pixels < g_threshold.load(std::memory_order_relaxed)) {
        for (const RECT& a : areas)
            function(context, a);
        return;
    }
    const int64_t piecePixels = g_piecePixels.load(std::memory_order_relaxed);
    std::vector<RECT> pieces;
    for (const RECT& a : areas) {
        const int width = a.right - a.left;
        if (width <= 0 || a.bottom <= a.top)
            continue;
        const int rows = int(std::clamp<int64_t>(piecePixels / width, 1, a.bottom - a.top));
        for (int top = a.top; top < a.bottom; top += rows)
            pieces.push_back(RECT{a.left, top, a.right, std::min<int>(top + rows, a.bottom)});
    }
    if (pieces.size() <= 1) {
        for (const RECT& p : pieces)
            function(context, p);
        return;
    }
    g_sharedTransfers.fetch_add(1, std::memory_order_relaxed);
    PieceWork work(pieces, function, context);
    RunOnTransferThreads(int(std::min<size_t>(size_t(threads), pieces.size())), work);
}

void SetTransferSharing(long long threshold, long long piecePixels)
{
    g_threshold.store(threshold > 0 ? threshold : kDefaultThreshold, std::memory_order_relaxed);
    g_piecePixels.store(piecePixels > 0 ? piecePixels : kDefaultPiecePixels, std::memory_order_relaxed);
}

TransferSharingCounts TransferSharingSoFar()
{
    return TransferSharingCounts{TransferThreads(), g_sharedTransfers.load(std::memory_order_relaxed),
                                 PiecesDoneByHelpers()};
}

} // namespace gdi
