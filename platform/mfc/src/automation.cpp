// Automation of command targets: an IDispatch over the members a target lists. The dispatch object
// is reference counted on its own and forgets its target when the target goes, so a page that keeps
// the object after the target is deleted gets E_UNEXPECTED instead of touching freed memory.
#include "platform/mfc/cmdtarget.h"

#include "platform/com/object.h"
#include "platform/html_host.h"

#include <algorithm>

namespace mfc {

// Also lists its members by name, so that a page's window.external can show them.
class DispatchObject : public com::Object<IDispatch, html::IExternalMemberNames> {
public:
    explicit DispatchObject(CCmdTarget* target) : target_(target) {}
    void Forget() { target_ = nullptr; }

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (!target_)
            return E_UNEXPECTED;
        CCmdTarget::DispatchTarget t = target_->GetDispatchMembers();
        if (!t.members)
            return DISP_E_UNKNOWNNAME;
        return com::DispatchGetIDsOfNames(*t.members, riid, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                   UINT* argErr) override
    {
        if (!target_)
            return E_UNEXPECTED;
        CCmdTarget::DispatchTarget t = target_->GetDispatchMembers();
        if (!t.members)
            return DISP_E_MEMBERNOTFOUND;
        // The target may be released by the member it runs; keep this object until the call ends.
        com::ComPtr<IDispatch> keep(this);
        return com::DispatchInvoke(*t.members, t.self, id, riid, flags, params, result, excepInfo, argErr);
    }

    HRESULT GetExternalMemberNames(std::vector<std::string>* names) override
    {
        if (!names)
            return E_POINTER;
        if (!target_)
            return E_UNEXPECTED;
        CCmdTarget::DispatchTarget t = target_->GetDispatchMembers();
        if (t.members)
            for (const com::DispMember& m : *t.members)
                if (std::find(names->begin(), names->end(), m.name) == names->end())
                    names->push_back(m.name);
        return S_OK;
    }

protected:
    void* FindInterface(REFIID riid) override
    {
        if (target_ && target_->AnswersAsDispatch(riid))
            return static_cast<IDispatch*>(this);
        return nullptr;
    }

private:
    CCmdTarget* target_;
};

} // namespace mfc

CCmdTarget::~CCmdTarget()
{
    if (dispatch_) {
        dispatch_->Forget();
        dispatch_->Release();
    }
}

CCmdTarget::DispatchTarget CCmdTarget::GetDispatchMembers() { return {}; }

void CCmdTarget::EnableAutomation()
{
    if (dispatch_)
        return;
    dispatch_ = new mfc::DispatchObject(this);
    dispatch_->AddRef();
}

IDispatch* CCmdTarget::GetIDispatch(BOOL addRef)
{
    if (!dispatch_)
        return nullptr;
    if (addRef)
        dispatch_->AddRef();
    return dispatch_;
}

DWORD CCmdTarget::ExternalAddRef() { return DWORD(++m_dwRef); }

DWORD CCmdTarget::ExternalRelease()
{
    LONG n = --m_dwRef;
    if (n == 0)
        OnFinalRelease();
    return DWORD(n < 0 ? 0 : n);
}

void CCmdTarget::OnFinalRelease() { delete this; }
