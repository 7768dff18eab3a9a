// Connection points: outgoing interfaces of an object, the sinks advised to them, and firing events.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/object.h"

#include <vector>

struct IConnectionPointContainer;

struct CONNECTDATA {
    IUnknown* pUnk = nullptr;
    DWORD dwCookie = 0;
};

struct IEnumConnections : IUnknown {
    static constexpr IID kIID = com::Guid("{B196B287-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT Next(ULONG count, CONNECTDATA* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** out) = 0;

protected:
    ~IEnumConnections() = default;
};

struct IConnectionPoint : IUnknown {
    static constexpr IID kIID = com::Guid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) = 0;
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** out) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IEnumConnectionPoints : IUnknown {
    static constexpr IID kIID = com::Guid("{B196B285-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT Next(ULONG count, IConnectionPoint** items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** out) = 0;

protected:
    ~IEnumConnectionPoints() = default;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr IID kIID = com::Guid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) = 0;
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** out) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

// The container's side of property change notifications: OnRequestEdit may refuse with S_FALSE.
struct IPropertyNotifySink : IUnknown {
    static constexpr IID kIID = com::Guid("{9BFBBC02-EFF1-101A-84ED-00AA00341D07}");
    virtual HRESULT OnChanged(DISPID id) = 0;
    virtual HRESULT OnRequestEdit(DISPID id) = 0;

protected:
    ~IPropertyNotifySink() = default;
};

inline constexpr IID IID_IConnectionPoint = IConnectionPoint::kIID;
inline constexpr IID IID_IConnectionPointContainer = IConnectionPointContainer::kIID;
inline constexpr IID IID_IPropertyNotifySink = IPropertyNotifySink::kIID;

namespace com {

// One connection point, a part of its container object: it lives as long as the container and counts
// its references on the container. Sinks are kept in the order they were advised; cookies start at 1
// and are never reused by one point.
class ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(IConnectionPointContainer* container, REFIID iid) : container_(container), iid_(iid) {}
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT QueryInterface(REFIID riid, void** out) override;
    ULONG AddRef() override { return container_->AddRef(); }
    ULONG Release() override { return container_->Release(); }
    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) override;
    // Keeps the sink's answer to QueryInterface for this point's interface; CONNECT_E_CANNOTCONNECT
    // when it has none.
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(IEnumConnections** out) override;

    REFIID Iid() const { return iid_; }
    size_t SinkCount() const { return sinks_.size(); }
    // The sinks as they stand now, each with a reference, in stored order.
    std::vector<ComPtr<IUnknown>> Sinks() const;
    // Calls IDispatch::Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, args) on each sink in
    // stored order; results are ignored. A sink unadvised during the firing (by itself or by another
    // sink) is not called after that; sinks advised during it are called from the next firing on.
    // The container is kept alive until the firing ends, whatever the sinks release. `args` are in
    // natural order.
    void Fire(DISPID id, const std::vector<Variant>& args = {});
    // IPropertyNotifySink helpers: false when any sink refuses the edit (asks stop at the first refusal).
    bool RequestEdit(DISPID id);
    void Changed(DISPID id);

private:
    struct Sink {
        DWORD cookie;
        IUnknown* sink;
    };
    bool IsAdvised(DWORD cookie) const;

    IConnectionPointContainer* container_;
    IID iid_;
    std::vector<Sink> sinks_;
    DWORD nextCookie_ = 1;
};

// IConnectionPointContainer over a set of connection points of the object (a base of the object):
// call the two helpers from the object's overrides.
HRESULT FindConnectionPointIn(const std::vector<ConnectionPoint*>& points, REFIID riid, IConnectionPoint** out);
HRESULT EnumConnectionPointsIn(const std::vector<ConnectionPoint*>& points, IEnumConnectionPoints** out);

} // namespace com
