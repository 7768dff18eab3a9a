// CHtmlView: a view that hosts the browser (platform/html) as its child window AFX_IDW_PANE_FIRST
// and gives it the object-model face programs call: the browser as IWebBrowser2 (m_pBrowserApp),
// the document with its IPersistStreamInit and script object, ExecWB for print, copy and select
// all, and the browser's events as virtual functions. The top-level document's dispatch in
// DocumentComplete is the browser itself; each frame's is an object of its own.
#pragma once

#include "platform/html_com.h"
#include "platform/html_host.h"
#include "platform/mfc/string.h"
#include "platform/mfc/view.h"

#include <vector>

class CHtmlView;

namespace mfc {
class HtmlBrowserObject;
}

// Where HTML views get their UI handler (window.external comes from its GetExternal): the
// application's control container installs a provider; null removes it. The handler returned
// carries a reference for the caller.
using HtmlUIHandlerProvider = IDocHostUIHandler* (*)(CHtmlView* view, void* context);
void AfxSetHtmlUIHandlerProvider(HtmlUIHandlerProvider provider, void* context);

class CHtmlView : public CView, protected html::HtmlHostEvents {
    DECLARE_DYNCREATE(CHtmlView)
public:
    CHtmlView();
    ~CHtmlView() override;

    // Creates the view window and the browser inside it; FALSE (and no window) when the browser
    // cannot be made.
    BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                CCreateContext* context = nullptr) override;

    void Navigate2(LPCSTR url, DWORD flags = 0, LPCSTR targetFrameName = nullptr, LPCSTR headers = nullptr,
                   const void* postData = nullptr, DWORD postLength = 0);
    void Navigate2(LPCSTR url, DWORD flags, const std::vector<BYTE>& postData, LPCSTR targetFrameName = nullptr,
                   LPCSTR headers = nullptr);
    // The current document's dispatch with a reference for the caller, or null.
    LPDISPATCH GetHtmlDocument() const;
    CString GetLocationURL() const;
    BOOL GetBusy() const;
    HRESULT ExecWB(OLECMDID command, OLECMDEXECOPT option, VARIANT* in, VARIANT* out);
    // The host behind the view (null before Create and after the window went).
    html::HtmlHost* GetHost() const { return host_.get(); }

    // Browser events. Defaults: nothing; DocumentComplete calls OnDocumentComplete with the URL;
    // OnStatusTextChange shows the text in the parent frame's status bar.
    virtual void OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR targetFrameName, std::vector<BYTE>& postedData,
                                   LPCSTR headers, BOOL* cancel);
    virtual void DocumentComplete(LPDISPATCH document, VARIANT* url);
    virtual void OnDocumentComplete(LPCSTR url);
    virtual void OnStatusTextChange(LPCSTR text);
    virtual void OnTitleChange(LPCSTR text);

    void OnDraw(CDC* dc) override;

    IWebBrowser2* m_pBrowserApp = nullptr;

protected:
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // html::HtmlHostEvents
    void OnBeforeNavigate(const html::BeforeNavigateInfo& info, bool* cancel) override;
    void OnDocumentComplete(const html::DocumentInfo& info) override;
    void OnStatusTextChange(const std::string& text) override;
    void OnTitleChange(const std::string& title) override;
    IDispatch* GetExternal() override;

    html::HtmlHostPtr host_;
    mfc::HtmlBrowserObject* browser_ = nullptr;
};
