// The input is a control's persisted stream: loaded into a new list control; when it loads, what the
// control saves must load into another one and save to the same bytes.
#include "oklamo/llist_control.h"

#include <cstdint>
#include <cstdlib>

namespace {
com::ComPtr<IPersistStreamInit> NewControl()
{
    com::ComPtr<IPersistStreamInit> p;
    oklamo::LListControl::CreateInstance(nullptr, nullptr, IPersistStreamInit::kIID, p.ReceiveVoid());
    return p;
}

std::vector<uint8_t> Saved(IPersistStreamInit* control)
{
    com::ComPtr<IStream> out;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, out.Receive())) || FAILED(control->Save(out.Get(), TRUE)))
        std::abort();
    return com::StreamContent(out.Get());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    com::ComPtr<IStream> in;
    if (FAILED(com::CreateStreamOnMemory(data, size, in.Receive())))
        return 0;
    com::ComPtr<IPersistStreamInit> first = NewControl();
    if (!first || FAILED(first->Load(in.Get())))
        return 0;
    std::vector<uint8_t> once = Saved(first.Get());
    com::ComPtr<IStream> again;
    if (FAILED(com::CreateStreamOnMemory(once.data(), once.size(), again.Receive())))
        return 0;
    com::ComPtr<IPersistStreamInit> second = NewControl();
    if (FAILED(second->Load(again.Get())) || Saved(second.Get()) != once)
        std::abort();
    return 0;
}
