// CMiniFrameWnd: a small floating frame with a tool-window caption, owned by its parent frame.
// MFS_SYNCACTIVE shows its caption active whenever its owner (or another such window of the owner)
// is the active window, and keeps the owner's caption active while it is; MFS_THICKFRAME makes it
// resizable.
#pragma once

#include "platform/mfc/frame.h"

constexpr DWORD MFS_SYNCACTIVE = 0x00000100;
constexpr DWORD MFS_4THICKFRAME = 0x00000200;
constexpr DWORD MFS_THICKFRAME = 0x00000400;
constexpr DWORD MFS_MOVEFRAME = 0x00000800;
constexpr DWORD MFS_BLOCKSYSMENU = 0x00001000;

class CMiniFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMiniFrameWnd)
public:
    CMiniFrameWnd();
    // A null class takes the framework's frame class; `parent` becomes the owner.
    virtual BOOL Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent = nullptr,
                        UINT id = 0);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The window's own accelerators; then the menu keys (F10, Alt with a letter), which a tool window
    // without a menu passes to its owner, so the owner's menu opens whichever of the two is active.
    BOOL PreTranslateMessage(MSG* msg) override;
    // Brings the caption state of the owner's synchronised windows in line with the active window.
    static void SyncCaptions(HWND owner);

protected:
    afx_msg BOOL OnNcActivate(BOOL active);
    DECLARE_MESSAGE_MAP()
};
