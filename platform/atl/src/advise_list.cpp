// Advise sinks with cookies, and the enumerators of advise connections and verbs.
#include "platform/atl/advise_list.h"

#include "platform/com/object.h"

#include <cstring>

namespace atl {

namespace {

constexpr HRESULT OLE_E_NOCONNECTION = MakeHresult(0x80040004);

// An enumerator over a copy of items; Copy hands one item out to the caller.
template <class Interface, class Item, class Traits> class VectorEnum final : public com::Object<Interface> {
public:
    explicit VectorEnum(std::vector<Item> items, size_t position = 0) : items_(std::move(items)), position_(position)
    {
        for (Item& i : items_)
            Traits::Keep(i);
    }
    ~VectorEnum() override
    {
        for (Item& i : items_)
            Traits::Drop(i);
    }
    static HRESULT Make(std::vector<Item> items, size_t position, Interface** out)
    {
        if (!out)
            return E_POINTER;
        auto* e = new (std::nothrow) VectorEnum(std::move(items), position);
        if (!e) {
            *out = nullptr;
            return E_OUTOFMEMORY;
        }
        e->InnerAddRef();
        *out = e;
        return S_OK;
    }
    HRESULT Next(ULONG count, Item* out, ULONG* fetched) override
    {
        if (!out || (count > 1 && !fetched))
            return E_POINTER;
        ULONG n = 0;
        for (; n < count && position_ < items_.size(); ++n, ++position_) {
            out[n] = items_[position_];
            Traits::HandOut(out[n]);
        }
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        const size_t left = items_.size() - position_;
        position_ += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        position_ = 0;
        return S_OK;
    }
    HRESULT Clone(Interface** out) override { return Make(items_, position_, out); }

private:
    std::vector<Item> items_;
    size_t position_;
};

struct StatDataTraits {
    static void Keep(STATDATA& s)
    {
        if (s.pAdvSink)
            s.pAdvSink->AddRef();
    }
    static void Drop(STATDATA& s)
    {
        if (s.pAdvSink)
            s.pAdvSink->Release();
    }
    static void HandOut(STATDATA& s) { Keep(s); }
};

struct VerbTraits {
    static LPOLESTR CopyName(LPCOLESTR name)
    {
        if (!name)
            return nullptr;
        size_t n = 0;
        while (name[n])
            ++n;
        auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((n + 1) * sizeof(OLECHAR)));
        if (copy)
            std::memcpy(copy, name, (n + 1) * sizeof(OLECHAR));
        return copy;
    }
    static void Keep(OLEVERB& v) { v.lpszVerbName = CopyName(v.lpszVerbName); }
    static void Drop(OLEVERB& v) { CoTaskMemFree(v.lpszVerbName); }
    static void HandOut(OLEVERB& v) { v.lpszVerbName = CopyName(v.lpszVerbName); }
};

} // namespace

AdviseList::~AdviseList()
{
    for (STATDATA& s : sinks_)
        s.pAdvSink->Release();
}

HRESULT AdviseList::Add(IAdviseSink* sink, const FORMATETC* format, DWORD flags, DWORD* cookie)
{
    if (!cookie)
        return E_POINTER;
    *cookie = 0;
    if (!sink)
        return E_INVALIDARG;
    STATDATA s;
    if (format)
        s.formatetc = *format;
    s.advf = flags;
    s.pAdvSink = sink;
    s.dwConnection = nextCookie_++;
    sink->AddRef();
    sinks_.push_back(s);
    *cookie = s.dwConnection;
    return S_OK;
}

HRESULT AdviseList::Remove(DWORD cookie)
{
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->dwConnection == cookie) {
            IAdviseSink* sink = it->pAdvSink;
            sinks_.erase(it);
            sink->Release();
            return S_OK;
        }
    }
    return OLE_E_NOCONNECTION;
}

HRESULT AdviseList::Enumerate(IEnumSTATDATA** out) const
{
    return VectorEnum<IEnumSTATDATA, STATDATA, StatDataTraits>::Make(sinks_, 0, out);
}

// The sinks are taken (with references) before any is called: a sink may unadvise itself or others.
template <class F> void AdviseList::ForEach(F&& tell)
{
    std::vector<STATDATA> now = sinks_;
    for (STATDATA& s : now)
        s.pAdvSink->AddRef();
    for (STATDATA& s : now) {
        bool stillThere = false;
        for (const STATDATA& live : sinks_)
            stillThere = stillThere || live.dwConnection == s.dwConnection;
        if (stillThere)
            tell(s);
    }
    for (STATDATA& s : now)
        s.pAdvSink->Release();
}

void AdviseList::SendOnSave()
{
    ForEach([](STATDATA& s) { s.pAdvSink->OnSave(); });
}

void AdviseList::SendOnClose()
{
    ForEach([](STATDATA& s) { s.pAdvSink->OnClose(); });
}

void AdviseList::SendOnRename(IMoniker* moniker)
{
    ForEach([moniker](STATDATA& s) { s.pAdvSink->OnRename(moniker); });
}

void AdviseList::SendOnDataChange()
{
    ForEach([](STATDATA& s) {
        STGMEDIUM none;
        s.pAdvSink->OnDataChange(&s.formatetc, &none);
    });
}

HRESULT EnumerateVerbs(const std::vector<OLEVERB>& verbs, IEnumOLEVERB** out)
{
    return VectorEnum<IEnumOLEVERB, OLEVERB, VerbTraits>::Make(verbs, 0, out);
}

} // namespace atl
