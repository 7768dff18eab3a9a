// CCtrlPaletteView: the HTML view of every HTML pane and HTML floating window. It filters every
// navigation (URL commands "_SP_" and "_CM_", and data-path mapping of ordinary URLs), writes an HTML
// text held in memory into its next top-level document, shows the globe view's status text in
// place of the browser's, and offers print, copy, select all and the page's script functions.
#pragma once

#include "platform/mfc/htmlview.h"

#include <string>

class CCtrlPaletteView : public CHtmlView {
    DECLARE_DYNCREATE(CCtrlPaletteView)
public:
    CCtrlPaletteView();
    ~CCtrlPaletteView() override;

    BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                CCreateContext* context = nullptr) override;

    // Shows `text` as the next top-level document (through about:blank).
    void SetPendingHtml(const CString& text);
    const std::string& PendingHtml() const { return PendingHtml_; }

    // The page's global `name` when it is an object (a script function), with a reference for the
    // caller; null otherwise.
    IDispatch* GetScriptObject(const std::string& name);
    void PrintPage();
    void CopySelection();
    void SelectAll();

    void OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR targetFrameName, std::vector<BYTE>& postedData,
                           LPCSTR headers, BOOL* cancel) override;
    void DocumentComplete(LPDISPATCH document, VARIANT* url) override;
    void OnStatusTextChange(LPCSTR text) override;

    // Writes `stream` into the current document; the first failing result, else Load's.
    HRESULT LoadDocumentFromStream(IStream* stream);

private:
    std::string PendingHtml_;
};

// Installs the UI-handler provider through which every HTML view asks its control site (made by
// the installed control-container manager) for the browser's UI answers. Safe to call again.
void InstallHtmlSiteProvider();
