// The helper threads that large transfers and fills share their rows with: a small pool started on
// first use, asleep between transfers, joined when the library is unloaded.
#pragma once

namespace gdi {

constexpr int kMaxTransferThreads = 8;

// Threads a shared transfer runs on, the calling thread counted: ATLAS_GDI_THREADS (1 to 8) when
// set, so that ATLAS_GDI_THREADS=1 keeps every transfer on the calling thread; else the machine's
// cores, at most 8. Read once.
int TransferThreads();

// The work of one shared transfer, run on several threads at once. It takes its pieces from a
// counter of its own, so the calling thread alone can do all of it, and returns how many pieces
// this call did; it must not throw.
class SharedWork {
public:
    virtual int Work() = 0;

protected:
    ~SharedWork() = default;
};

// Runs work.Work() on the calling thread and on the helpers (up to threads - 1) that join before
// the calling thread's Work() returns; returns once every Work() started has returned. With one
// thread, while another thread's transfer holds the helpers, or once the pool is gone (the
// library's exit), only the calling thread runs it.
void RunOnTransferThreads(int threads, SharedWork& work);

// Pieces of shared work the helpers did since the process started (the calling threads' are not
// counted): tests see from it that helpers took part.
long long PiecesDoneByHelpers();

} // namespace gdi
