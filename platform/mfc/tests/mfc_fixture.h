// A test application with a frame split 2 x 1 into two views (each with its own document) whose
// handlers record which target a command reached, plus helpers to pump the application's loop.
#pragma once

#include "platform/mfc.h"
#include "platform/mfc/splitter.h"
#include "platform/user_headless.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace mfctest {

constexpr UINT kFrameResource = 128;
constexpr UINT ID_VIEW_CMD = 32800;    // handled by both views
constexpr UINT ID_DOC_CMD = 32801;     // handled by the documents
constexpr UINT ID_FRAME_CMD = 32802;   // handled by the frame
constexpr UINT ID_APP_CMD = 32803;     // handled by the application
constexpr UINT ID_ORPHAN_CMD = 32804;  // handled by nobody
constexpr UINT ID_LOCKED_CMD = 32805;  // handled, but its update handler disables it
constexpr UINT ID_TOGGLE_CMD = 32806;  // update handler checks it and sets its text
constexpr UINT ID_RANGE_FIRST = 32810; // a range handled by the frame
constexpr UINT ID_RANGE_LAST = 32819;
constexpr UINT ID_INDICATOR_TEST = 63115;
constexpr UINT ID_INDICATOR_DEAD = 63116; // a pane without an update handler

// Everything the test classes did, in order.
std::vector<std::string>& Log();
// Live objects of the test classes, to show that views and documents are freed.
extern int g_liveViews;
extern int g_liveDocs;
extern int g_liveFrames;

class TestDoc : public CDocument {
    DECLARE_DYNCREATE(TestDoc)
public:
    TestDoc();
    ~TestDoc() override;
    afx_msg void OnDocCmd();
    DECLARE_MESSAGE_MAP()
};

class TestView : public CView {
    DECLARE_DYNCREATE(TestView)
public:
    TestView();
    ~TestView() override;
    void OnDraw(CDC*) override {}
    afx_msg void OnViewCmd();
    DECLARE_MESSAGE_MAP()
};

// The test's splitter: 2-pixel bars and gaps, as the atlas's splitters have.
class ThinSplitter : public CSplitterWnd {
    DECLARE_DYNAMIC(ThinSplitter)
public:
    ThinSplitter();
};

class TestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(TestFrame)
public:
    TestFrame();
    ~TestFrame() override;
    ThinSplitter splitter;
    CStatusBar status;
    int toggled = 0;
    int paneCounter = 0;
    std::vector<std::string> prompts; // the message pane at each highlighted menu item

    CView* Pane(int row) const { return static_cast<CView*>(splitter.GetPane(row, 0)); }

protected:
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnFrameCmd();
    afx_msg void OnLockedCmd();
    afx_msg void OnUpdateLockedCmd(CCmdUI* ui);
    afx_msg void OnToggleCmd();
    afx_msg void OnUpdateToggleCmd(CCmdUI* ui);
    afx_msg void OnRange(UINT id);
    afx_msg void OnUpdateIndicator(CCmdUI* ui);
    afx_msg LRESULT OnTestMessage(WPARAM wParam, LPARAM lParam);
    // Keeps the message pane's text after the framework's handling in `prompts`.
    afx_msg void OnMenuSelect(UINT itemId, UINT flags, HMENU menu);
    DECLARE_MESSAGE_MAP()
};

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp(nullptr) {}
    BOOL OnIdle(LONG count) override;
    BOOL InitInstance() override { return onInit ? onInit() : TRUE; }
    int ExitInstance() override
    {
        int base = CWinApp::ExitInstance();
        return exitCode >= 0 ? exitCode : base;
    }
    std::function<BOOL()> onInit;
    int exitCode = -1;
    afx_msg void OnAppCmd();
    // Extra work of OnIdle for one test.
    std::function<void(LONG)> onIdle;
    DECLARE_MESSAGE_MAP()
};

// A message the frame logs as "msg <wParam>"; a handler for it may run extra test code.
constexpr UINT WM_TEST = WM_APP + 1;
extern std::function<void(WPARAM)> g_onTestMessage;

class MfcTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers the frame's resources and creates the frame as the application's main window.
    TestFrame* MakeFrame();
    // The resources MakeFrame registers, without making the frame.
    static void RegisterFrameResources();
    // Runs the application's own pre-translation and dispatch for everything queued now.
    void PumpApp();
    // A key with modifiers, through the application's loop.
    void PressKey(int vk, bool ctrl = false, bool shift = false);

    TestApp app;
};

} // namespace mfctest
