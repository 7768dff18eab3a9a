// The input is a control's persisted stream: loaded into a new list control and into a new globe
// control; when it loads, what the control saves must load into another one and save to the same
// bytes.
#include "oklamo/llist_control.h"
#include "zeq/zeq_control_object.h"

#include <cstdint>
#include <cstdlib>

namespace {
using Factory = HRESULT (*)(com::ModuleCounter*, IUnknown*, REFIID, void**);

com::ComPtr<IPersistStreamInit> NewControl(Factory create)
{
    com::ComPtr<IPersistStreamInit> p;
    create(nullptr, nullptr, IPersistStreamInit::kIID, p.ReceiveVoid());
    return p;
}

std::vector<uint8_t> Saved(IPersistStreamInit* control)
{
    com::ComPtr<IStream> out;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, out.Receive())) || FAILED(control->Save(out.Get(), TRUE)))
        std::abort();
    return com::StreamContent(out.Get());
}

void RoundTrip(Factory create, const uint8_t* data, size_t size)
{
    com::ComPtr<IStream> in;
    if (FAILED(com::CreateStreamOnMemory(data, size, in.Receive())))
        return;
    com::ComPtr<IPersistStreamInit> first = NewControl(create);
    if (!first || FAILED(first->Load(in.Get())))
        return;
    std::vector<uint8_t> once = Saved(first.Get());
    com::ComPtr<IStream> again;
    if (FAILED(com::CreateStreamOnMemory(once.data(), once.size(), again.Receive())))
        return;
    com::ComPtr<IPersistStreamInit> second = NewControl(create);
    if (FAILED(second->Load(again.Get())) || Saved(second.Get()) != once)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RoundTrip(&oklamo::COklamoLList::CreateInstance, data, size);
    RoundTrip(&zeqcontrol::ZeqControlObject::CreateInstance, data, size);
    return 0;
}
