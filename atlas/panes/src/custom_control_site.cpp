// The control site of HTML views and its UI handler.
#include "panes/custom_control_site.h"

#include "panes/dhtml_external.h"
#include "panes/pane_host.h"
#include "platform/com/object.h"
#include "platform/mfc/htmlview.h"

// Gives the browser its UI answers for one view window and is shared by reference count: the site
// holds one reference and each QuerySiteInterface gives out another. It keeps the view's handle,
// not its object, and looks the object up at each GetExternal.
class CCustomControlSite::XDocHostUIHandler final : public com::Object<IDocHostUIHandler> {
public:
    explicit XDocHostUIHandler(HWND view) : view_(view) {}

    // S_OK tells the browser the menu was handled, so no context menu appears.
    HRESULT ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
    HRESULT GetHostInfo(DOCHOSTUIINFO* info) override
    {
        if (!info)
            return E_POINTER;
        info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER;
        info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
        return S_OK;
    }
    HRESULT ShowUI(DWORD, IUnknown*, IUnknown*, IUnknown*, IUnknown*) override { return S_OK; }
    HRESULT HideUI() override { return S_OK; }
    HRESULT UpdateUI() override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return E_NOTIMPL; }
    HRESULT OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT ResizeBorder(const RECT*, IUnknown*, BOOL) override { return E_NOTIMPL; }
    // S_FALSE leaves every key to the browser's own handling.
    HRESULT TranslateAccelerator(MSG*, const GUID*, DWORD) override { return S_FALSE; }
    HRESULT GetOptionKeyPath(LPOLESTR*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetDropTarget(IUnknown*, IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetExternal(IDispatch** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // A web page must not drive the program: remote documents get no external object.
        auto* view = dynamic_cast<CHtmlView*>(CWnd::FromHandlePermanent(view_));
        // A handle with no permanent CHtmlView object (destroyed, or another class) gives null
        // here and skips the origin check.
        if (view && view->GetHost() && view->GetHost()->DocumentOrigin() == html::Origin::Remote)
            return S_OK;
        PaneHost* host = AppPaneHost();
        CDHTMLExternal* external = host ? host->ScriptingObject() : nullptr;
        // An S_OK with a null pointer answers both a remote document and the lack of a scripting
        // object.
        if (!external)
            return S_OK;
        *out = external->GetIDispatch(TRUE);
        return S_OK;
    }
    HRESULT TranslateUrl(DWORD, LPOLESTR, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT FilterDataObject(IUnknown*, IUnknown**) override { return E_NOTIMPL; }

private:
    HWND view_;
};

IMPLEMENT_DYNAMIC(CCustomControlSite, COleControlSite)
IMPLEMENT_DYNAMIC(CCustomOccManager, COccManager)

CCustomControlSite::CCustomControlSite(COleControlContainer* container)
    : COleControlSite(container),
      handler_(new XDocHostUIHandler(container && container->m_pWnd ? container->m_pWnd->m_hWnd : nullptr))
{
    // This reference is the site's own and the destructor releases it; references handed out by
    // QuerySiteInterface keep the handler alive after the site is gone.
    handler_->AddRef();
}

CCustomControlSite::~CCustomControlSite() { handler_->Release(); }

HRESULT CCustomControlSite::QuerySiteInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != IID_IDocHostUIHandler)
        return E_NOINTERFACE;
    handler_->AddRef();
    *out = static_cast<IDocHostUIHandler*>(handler_);
    return S_OK;
}

COleControlSite* CCustomOccManager::CreateSite(COleControlContainer* container)
{
    // Makes a new site at each call; the caller owns it.
    return new CCustomControlSite(container);
}

CCustomOccManager* EnableCustomOccManager()
{
    // The framework owns the installed manager; a new one is made only when none of ours is in.
    if (auto* installed = dynamic_cast<CCustomOccManager*>(AfxGetOccManager()))
        return installed;
    auto* manager = new CCustomOccManager;
    AfxEnableControlContainer(manager);
    return manager;
}
