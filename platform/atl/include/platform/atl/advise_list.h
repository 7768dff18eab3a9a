// The advise sinks an object keeps for its container: through IOleObject::Advise (saves, closes,
// renames) and IDataObject::DAdvise (data changes), each with its cookie, and their enumerator.
#pragma once

#include "platform/com/ole.h"

#include <vector>

namespace atl {

class AdviseList {
public:
    AdviseList() = default;
    ~AdviseList();
    AdviseList(const AdviseList&) = delete;
    AdviseList& operator=(const AdviseList&) = delete;

    // Keeps the sink with a reference; cookies start at 1 and are not reused. E_INVALIDARG without a
    // sink, E_POINTER without a cookie to write.
    HRESULT Add(IAdviseSink* sink, const FORMATETC* format, DWORD flags, DWORD* cookie);
    // OLE_E_NOCONNECTION for a cookie that is not (or no longer) there.
    HRESULT Remove(DWORD cookie);
    // A new enumerator over the connections as they stand now.
    HRESULT Enumerate(IEnumSTATDATA** out) const;
    size_t Count() const { return sinks_.size(); }

    // Each tells every sink, in the order they were advised; a sink removed meanwhile is not called.
    void SendOnSave();
    void SendOnClose();
    void SendOnRename(IMoniker* moniker);
    // No data goes with the notice (the controls offer no data formats).
    void SendOnDataChange();

private:
    template <class F> void ForEach(F&& tell);
    std::vector<STATDATA> sinks_;
    DWORD nextCookie_ = 1;
};

// A new enumerator over the given verbs (the names copied).
HRESULT EnumerateVerbs(const std::vector<OLEVERB>& verbs, IEnumOLEVERB** out);

} // namespace atl
