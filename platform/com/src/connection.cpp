/*
 * Keeps the sinks advised on one connection point and delivers events to them. Advise stores the
 * interface the sink returns for the point's IID under a fresh cookie, and the point holds that
 * reference until Unadvise or its own destruction. Fire, RequestEdit and Changed walk a referenced
 * copy of the sink list, so a callback that advises or unadvises cannot invalidate the walk. The
 * Enumerator template gives snapshot enumerators both for a point's connections and for a
 * container's points.
 */
#include "platform/com/connection.h"

#include <algorithm>

namespace com {

namespace {

// A snapshot enumerator: items copied at creation, each handed out with a new reference.
template <class IEnum, class Item> class Enumerator final : public Object<IEnum> {
public:
    using Copy = Item (*)(const Item&);
    using Free = void (*)(Item&);
    // Takes ownership of the references already held by items; free_ releases each one in the
    // destructor.
    Enumerator(std::vector<Item> items, Copy copy, Free free) : items_(std::move(items)), copy_(copy), free_(free) {}
    ~Enumerator() override
    {
        for (Item& i : items_)
            free_(i);
    }
    HRESULT Next(ULONG count, Item* out, ULONG* fetched) override
    {
        // fetched may be null only when at most one item is asked for.
        if (!out || (count > 1 && !fetched))
            return E_POINTER;
        ULONG n = 0;
        while (n < count && pos_ < items_.size())
            out[n++] = copy_(items_[pos_++]);
        if (fetched)
            *fetched = n;
        // Returns S_FALSE when the list ran out first; for example, three items left and count 5
        // gives n = 3.
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        // With 5 items and pos_ at 3, Skip(4) finds left = 2, moves pos_ to 5 and returns S_FALSE.
        size_t left = items_.size() - pos_;
        pos_ += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        pos_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnum** out) override
    {
        if (!out)
            return E_POINTER;
        // The clone gets its own reference to every item and the same position, so the two
        // enumerators then advance independently.
        std::vector<Item> copies;
        for (const Item& i : items_)
            copies.push_back(copy_(i));
        IEnum* e = nullptr;
        HRESULT hr = Object<IEnum>::template Create<Enumerator>(nullptr, IEnum::kIID, reinterpret_cast<void**>(&e),
                                                                std::move(copies), copy_, free_);
        if (SUCCEEDED(hr))
            static_cast<Enumerator*>(e)->pos_ = pos_;
        *out = e;
        return hr;
    }

private:
    std::vector<Item> items_;
    Copy copy_;
    Free free_;
    size_t pos_ = 0;
};

// These copy and free functions give each CONNECTDATA or point pointer handed out its own
// reference, which the receiver releases.
CONNECTDATA CopyConnection(const CONNECTDATA& c)
{
    if (c.pUnk)
        c.pUnk->AddRef();
    return c;
}
void FreeConnection(CONNECTDATA& c)
{
    if (c.pUnk)
        c.pUnk->Release();
}
IConnectionPoint* CopyPoint(IConnectionPoint* const& p)
{
    if (p)
        p->AddRef();
    return p;
}
void FreePoint(IConnectionPoint*& p)
{
    if (p)
        p->Release();
}

} // namespace

ConnectionPoint::~ConnectionPoint()
{
    for (Sink& s : sinks_)
        s.sink->Release();
}

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid)
{
    if (!iid)
        return E_POINTER;
    *iid = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out)
{
    if (!out)
        return E_POINTER;
    *out = container_;
    container_->AddRef();
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    if (!cookie)
        return E_POINTER;
    *cookie = 0;
    if (!sink)
        return E_POINTER;
    IUnknown* typed = nullptr;
    // The reference QueryInterface returns is the one kept in sinks_ and released by Unadvise or
    // the destructor; a sink lacking the point's interface is refused.
    if (FAILED(sink->QueryInterface(iid_, reinterpret_cast<void**>(&typed))) || !typed)
        return CONNECT_E_CANNOTCONNECT;
    *cookie = nextCookie_++;
    sinks_.push_back({*cookie, typed});
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie)
{
    auto it = std::find_if(sinks_.begin(), sinks_.end(), [&](const Sink& s) { return s.cookie == cookie; });
    if (it == sinks_.end())
        return CONNECT_E_NOCONNECTION;
    IUnknown* sink = it->sink;
    sinks_.erase(it);
    sink->Release(); // after the list is consistent: the release may call back into this point
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** out)
{
    if (!out)
        return E_POINTER;
    std::vector<CONNECTDATA> items;
    for (const Sink& s : sinks_) {
        // Each entry gets its own reference, which the enumerator now owns and releases when it is
        // destroyed.
        s.sink->AddRef();
        items.push_back({s.sink, s.cookie});
    }
    return Object<IEnumConnections>::Create<Enumerator<IEnumConnections, CONNECTDATA>>(
        nullptr, IEnumConnections::kIID, reinterpret_cast<void**>(out), std::move(items), &CopyConnection,
        &FreeConnection);
}

bool ConnectionPoint::IsAdvised(DWORD cookie) const
{
    return std::any_of(sinks_.begin(), sinks_.end(), [&](const Sink& s) { return s.cookie == cookie; });
}

std::vector<ComPtr<IUnknown>> ConnectionPoint::Sinks() const
{
    std::vector<ComPtr<IUnknown>> out;
    // ComPtr's pointer constructor adds a reference, so the returned list keeps every sink alive
    // even if it is unadvised while the caller iterates.
    for (const Sink& s : sinks_)
        out.emplace_back(s.sink);
    return out;
}

void ConnectionPoint::Fire(DISPID id, const std::vector<Variant>& args)
{
    // Holds a reference to the container for the whole call, since a sink's callback may release
    // the last other one.
    ComPtr<IConnectionPointContainer> keepAlive(container_);
    struct Entry {
        DWORD cookie;
        ComPtr<IUnknown> sink;
    };
    std::vector<Entry> snapshot;
    for (const Sink& s : sinks_)
        snapshot.push_back({s.cookie, ComPtr<IUnknown>(s.sink)});
    // Dispatch expects arguments last-first. These are plain VARIANT copies that borrow the values
    // in args, which outlives the loop, and nothing clears them.
    std::vector<VARIANT> reversed;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        reversed.push_back(*it);
    for (Entry& e : snapshot) {
        // A sink unadvised by an earlier callback during this same Fire is skipped, even though
        // the snapshot still holds it.
        if (!IsAdvised(e.cookie))
            continue;
        // Sinks are reached only through IDispatch; one without it is passed over, and each call's
        // result is discarded.
        ComPtr<IDispatch> d = e.sink.As<IDispatch>();
        if (!d)
            continue;
        DISPPARAMS dp;
        dp.rgvarg = reversed.empty() ? nullptr : reversed.data();
        dp.cArgs = UINT(reversed.size());
        Variant ignored;
        d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, &ignored, nullptr, nullptr);
    }
}

bool ConnectionPoint::RequestEdit(DISPID id)
{
    ComPtr<IConnectionPointContainer> keepAlive(container_);
    for (ComPtr<IUnknown>& s : Sinks()) {
        ComPtr<IPropertyNotifySink> n = s.As<IPropertyNotifySink>();
        // Any sink answering S_FALSE vetoes the edit and stops the walk; failures and other codes
        // allow the edit.
        if (n && n->OnRequestEdit(id) == S_FALSE)
            return false;
    }
    return true;
}

void ConnectionPoint::Changed(DISPID id)
{
    ComPtr<IConnectionPointContainer> keepAlive(container_);
    for (ComPtr<IUnknown>& s : Sinks()) {
        ComPtr<IPropertyNotifySink> n = s.As<IPropertyNotifySink>();
        if (n)
            n->OnChanged(id);
    }
}

HRESULT FindConnectionPointIn(const std::vector<ConnectionPoint*>& points, REFIID riid, IConnectionPoint** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Matches by the point's IID and returns a new reference to the first match.
    for (ConnectionPoint* p : points)
        if (p->Iid() == riid) {
            p->AddRef();
            *out = p;
            return S_OK;
        }
    return CONNECT_E_NOCONNECTION;
}

HRESULT EnumConnectionPointsIn(const std::vector<ConnectionPoint*>& points, IEnumConnectionPoints** out)
{
    if (!out)
        return E_POINTER;
    std::vector<IConnectionPoint*> items;
    for (ConnectionPoint* p : points) {
        p->AddRef();
        items.push_back(p);
    }
    return Object<IEnumConnectionPoints>::Create<Enumerator<IEnumConnectionPoints, IConnectionPoint*>>(
        nullptr, IEnumConnectionPoints::kIID, reinterpret_cast<void**>(out), std::move(items), &CopyPoint, &FreePoint);
}

} // namespace com
