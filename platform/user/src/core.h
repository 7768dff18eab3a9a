// Internal state of the window manager, shared by its source files.
#pragma once

#include "platform/gdi.h"
#include "platform/handle_table.h"
#include "platform/memory.h"
#include "platform/user_backend.h"
#include "platform/user_classes.h"
#include "platform/user_look.h"
#include "platform/winmenu.h"
#include "platform/winuser.h"
#include "rect_set.h"
#include "screen_composer.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace user {

struct WindowClass {
    std::string name; // as registered
    std::string key;  // upper case, for lookups
    WNDCLASS wc{};
    ATOM atom = 0;
    int liveWindows = 0;
    UINT dialogCode = 0; // the WM_GETDLGCODE answer of a system class
};

struct ScrollBar {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool tracking = false;
    bool shown = false;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    Window* parent = nullptr; // the desktop for top-level windows
    Window* owner = nullptr;
    std::vector<Window*> children; // z order: front is the top
    RECT rect{};                   // window rectangle in the parent's client coordinates
    RECT client{};                 // client rectangle in window coordinates
    std::string text;
    LONG_PTR id = 0; // control id of a child window
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<LONG_PTR> extra; // cbWndExtra, pointer-sized slots
    HRGN region = nullptr;       // window coordinates; owned
    ScrollBar hbar, vbar;
    bool maximized = false;
    RECT restore{}; // where a maximized window goes back to
    bool minimized = false;
    HMENU menu = nullptr; // the menu bar of a top-level window

    // Painting.
    RectSet update;       // client coordinates
    bool erase = false;   // the update region wants its background erased
    bool ncPaint = false; // the frame needs drawing
    bool redraw = true;   // WM_SETREDRAW
    bool inPaint = false;

    // Lifetime.
    bool created = false; // WM_NCCREATE answered and the window entered the tree
    bool destroying = false;
    bool nccreateDone = false;

    // Top-level windows only.
    HBITMAP backing = nullptr;
};

struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;
    HMENU sub = nullptr;
    std::string text;
    ULONG_PTR data = 0;
    RECT rect{}; // in the popup window's client area while tracked
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

struct AccelTable {
    std::vector<ACCEL> entries;
};

struct RawInput {
    enum Kind {
        MouseMove,
        MouseButton,
        Wheel,
        Key,
        Char,
        Close,
        AppActivation,
        Placement,     // hwnd, rect
        SystemCommand, // hwnd, vk (SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE)
        DisplayChange,
    } kind = MouseMove;
    uint64_t atMs = 0; // not delivered before
    POINT pt{};
    user::MouseButton button = user::MouseButton::Left;
    bool down = false;
    int delta = 0;
    int vk = 0;
    std::string text;
    HWND hwnd = nullptr;       // Close, Placement, SystemCommand
    RECT rect{};               // Placement
    BYTE keysAfter[256]{};     // key state once this input is taken
    std::optional<MSG> routed; // the message it became, once routed
    uint64_t serial = 0;       // identity while handlers run during routing
    bool dropped = false;      // routed to nothing (or eaten by activation)
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    uint64_t due = 0;
    TIMERPROC proc = nullptr;
    uint64_t serial = 0; // creation order, ties broken by it
};

struct ClickMemory {
    HWND hwnd = nullptr;
    UINT message = 0; // the button-down message
    uint64_t time = 0;
    POINT pt{};
    bool valid = false;
};

struct State {
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State(); // takes the handles of what it still owns out of the handle table

    std::map<std::string, std::shared_ptr<WindowClass>> classes; // by upper-case name
    ATOM nextAtom = 0xC000;
    // The objects behind the handles of the one handle table that this layer gives out.
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    Window desktop;

    std::deque<MSG> posted;
    std::deque<RawInput> input;
    uint64_t inputSerial = 0;
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    uint64_t timerSerial = 0;
    UINT_PTR nextTimerId = 0x7FF0;

    HWND capture = nullptr;
    HWND focus = nullptr;
    HWND active = nullptr;
    BYTE keys[256]{};      // as of the last message taken from the queue
    BYTE asyncKeys[256]{}; // as of the last input queued
    POINT cursor{};
    HCURSOR currentCursor = nullptr;
    int cursorCount = 0;
    UINT doubleClickTime = 500;
    ClickMemory lastClick;
    std::string lastKeyText; // typed text of the last key-down taken
    DWORD lastKeyTime = 0;
    WPARAM lastKeyVk = 0;

    MSG lastMsg{}; // for GetMessagePos and GetMessageTime
    int sendDepth = 0;

    IdleHook idleHook = nullptr;
    void* idleContext = nullptr;

    std::unique_ptr<Backend> backend;

    int defaultPlacement = 0; // cascade step of the next top-level window placed by default
    // Window DCs handed out and not yet released, with what each draws into.
    std::map<HDC, std::unique_ptr<gdi::WindowTarget>> dcs;

    // Menus and accelerator tables.
    std::unordered_map<HMENU, std::unique_ptr<Menu>> menus;
    std::unordered_map<HWND, HMENU> systemMenus;
    int openBarItem = -1; // the menu bar item whose popup is being tracked
    std::unordered_map<HACCEL, std::unique_ptr<AccelTable>> accelTables;

    // What the class provider keeps (the controls' image lists, the modal dialog hook).
    std::unique_ptr<ProviderState> providerState;

    // Clipboard.
    bool clipboardOpen = false;
    HWND clipboardOwner = nullptr;
    HGLOBAL clipText = nullptr;
    HBITMAP clipBitmap = nullptr;

    // The desktop: the work area maximised windows take (empty: the screen), the program's title
    // for windows without a caption.
    RECT workArea{};
    std::string applicationTitle;

    // The composed screen, kept between compositions (ComposeScreen, headless ScreenPixel).
    ScreenComposer composer;
};

State& S();
// A pixel of the composed screen (pending paints shown first); CLR_INVALID outside the screen.
COLORREF ComposedScreenPixel(int x, int y);
// Replaces the state with a new one, keeping the display backend and the class atoms' counter.
void RebuildState();

// Windows (window_*.cpp) --------------------------------------------------------------------
Window* W(HWND hwnd);                                // null for an unknown or destroyed handle
WindowClass* FindWindowClass(LPCSTR name);           // by name or atom; null when not registered
std::shared_ptr<WindowClass> FindClass(LPCSTR name); // the same, shared with the windows of the class
bool InSubtree(HWND candidate, Window* root);        // candidate is root or lies below it
// The window that becomes active when `leaving` goes: its owner, else the topmost visible other.
Window* NextActive(Window* leaving);
// Places a top-level window at the top of its band (topmost windows above all others).
void LinkTopLevelAtTop(Window* w);
inline HWND H(const Window* w) { return w ? w->handle : nullptr; }
bool IsTopLevel(const Window* w); // parent is the desktop
Window* TopLevelOf(Window* w);
bool IsVisibleChain(const Window* w); // w and every ancestor has WS_VISIBLE
// Window rectangle / client rectangle in screen coordinates.
RECT ScreenWindowRect(const Window* w);
RECT ScreenClientRect(const Window* w);
// Offset of w's window origin inside its top-level window.
POINT OriginInTopLevel(const Window* w);
// Gives a top-level window a backing bitmap of its window rectangle's size, keeping what the old
// one showed. False (last error ERROR_NOT_ENOUGH_MEMORY, the old bitmap kept) when a bitmap of that
// size cannot be made: the caller refuses the size.
bool EnsureBacking(Window* top);
// The desktop's own changes to windows and the screen (desktop_feedback.cpp).
void ApplyNativePlacement(HWND topLevel, const RECT& windowRect);
void ApplyDisplayChange();
// The rectangle a maximised top-level window takes.
RECT MaximizedRect();
void NotifyChanged(Window* w);                // tells the backend when w is a top-level window
void RecalcClient(Window* w, WINDOWPOS* pos); // WM_NCCALCSIZE

// The frame (frame.cpp, scroll_bars.cpp, sys_colors.cpp) ----------------------------------------
// The client rectangle that the default frame leaves inside window rectangle `r`.
RECT DefaultClientRect(DWORD style, DWORD exStyle, const RECT& r, const ScrollBar& h, const ScrollBar& v, bool isChild);
bool HasVScroll(const Window* w);
bool HasHScroll(const Window* w);
// Scroll bar rectangles in window coordinates (empty when the bar is not shown).
RECT VScrollRect(const Window* w);
RECT HScrollRect(const Window* w);
void DrawNonClient(Window* w);
void InitSystemMetrics();
void UpdateScreenMetrics(); // after the screen size changed
void DrawCaptionText(HDC dc, const Window* w, const RECT& caption, bool active);

// Painting (paint.cpp) --------------------------------------------------------------------------
void InvalidateClient(Window* w, const RECT* clientRect, bool erase, bool children);
void InvalidateWhole(Window* w); // frame, client and all descendants
// Parts of the parent (and the siblings under it) that w covered at window rectangle `old`.
void ExposeParent(Window* w, const RECT& oldInParent);
// Visible part of w's client area (or whole window) in top-level window coordinates.
RectSet VisibleRects(Window* w, bool wholeWindow);
// A region's rectangles moved by (dx, dy); empty when its data cannot be read.
RectSet RegionSet(HRGN region, int dx, int dy);
Window* FindPaintWindow(HWND filter);
bool PaintPending();
void ForgetDCsOf(Window* w);
void ReleaseAllDCs(); // every window DC still out is deleted
void InstallDCProvider();

// Queue and input (queue.cpp) -----------------------------------------------------------------
LRESULT Send(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
void RemoveMessagesFor(HWND hwnd);
void KillTimersOf(HWND hwnd);
void ForgetWindowInInput(HWND hwnd);
void ActivateWindow(Window* top, WORD how);
uint64_t NowMs();

// Menu bars (menu_bar.cpp): the bar's height (0 without one), drawing it into the non-client area at
// `bar` (window coordinates) and tracking a click on it.
int MenuBarHeight(const Window* w);
void DrawMenuBarItems(Window* w, HDC dc, const RECT& bar);
void TrackMenuBar(Window* w, POINT screen);
bool MenuBarKey(Window* top, WPARAM vk);  // F10 and Alt+letter; true when a menu was opened
void ForgetMenusOf(Window* w);            // a window going destroys its menu bar and system menu
bool SystemCloseAllowed(const Window* w); // false when SC_CLOSE is greyed in its system menu
RECT MenuBarRect(const Window* w);        // window coordinates; empty without a menu bar (frame.cpp)

// The popup menu window class, one of the window manager's own system classes.
inline LPCSTR const kMenuClass = "#32768";
namespace menus {
LRESULT MenuWindowProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
}

// Scroll bar tracking by mouse (scroll_bars.cpp).
void TrackScrollBar(Window* w, int bar, POINT screen);

} // namespace user
