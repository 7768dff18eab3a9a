// CTitleTip: a small borderless popup that shows a list row's whole text over the row when the row
// is wider than its list. It holds the mouse while shown and hands clicks and moves back to the
// window under the cursor, so the list behaves as if the tip were not there.
#pragma once

#include "platform/mfc/wnd.h"

#include <string>

inline constexpr const char* kTitleTipClass = "ZTitleTip";

class CTitleTip : public CWnd {
public:
    // Registers the "ZTitleTip" class once per process; throws CResourceException when it cannot.
    CTitleTip();
    ~CTitleTip() override;

    // Creates the (hidden) tip window for `owner`.
    virtual BOOL Create(CWnd* owner);
    // Shows `text` over `row` (owner client coordinates) when it does not fit; x offset `offset`.
    void Show(const RECT& row, const std::string& text, int offset);
    void Hide();

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    // The window under a screen point, the owner standing in for the tip itself.
    HWND TargetAt(POINT screen) const;

    CWnd* owner_ = nullptr;
    RECT hot_{};
    DWORD lastLeftPress_ = 0;
};
