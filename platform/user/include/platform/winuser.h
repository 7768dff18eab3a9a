// The window manager: windows, window classes, messages and the queue, timers, input, painting,
// non-client areas, scroll bars, cursors, the clipboard and message boxes.
//
// One user-interface thread. Every call here must be made on it.
#pragma once

#include "platform/show_commands.h"
#include "platform/windef.h"
#include "platform/wingdi.h" // HWND, HDC, HBRUSH, HRGN, GetDC, ReleaseDC, GetSystemMetrics

struct HMENU__;
using HMENU = HMENU__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
using HICON = HCURSOR;
using ATOM = WORD;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// ---------------------------------------------------------------------------------------------
// Window styles

constexpr DWORD WS_OVERLAPPED = 0x00000000;
// The style word is a bit set. WS_OVERLAPPED is zero, so an overlapped window is simply one with
// neither WS_POPUP nor WS_CHILD set, and testing for it needs both of those bits clear rather than
// a bit test of its own.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
// WS_CAPTION is two bits, so test it with (style & WS_CAPTION) == WS_CAPTION: a plain bit test is
// also true for a window that has only WS_BORDER.
constexpr DWORD WS_CAPTION = 0x00C00000; // border and dialog frame together
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
// WS_GROUP shares its bit with WS_MINIMIZEBOX, and WS_TABSTOP shares its bit with WS_MAXIMIZEBOX,
// so a bit test cannot tell them apart. The window's kind, control or framed window, decides which
// meaning applies.
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Adds up to 0x00CF0000: caption 0x00C00000, system menu 0x00080000, thick frame 0x00040000 and
// the two box bits 0x00030000.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// Adds up to 0x80880000. It has WS_BORDER but not WS_DLGFRAME, so it does not include the full
// WS_CAPTION.
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

// Extended styles live in their own word, passed as CreateWindowEx's exStyle and read through
// GWL_EXSTYLE. Their values overlap WS_ values in number only, so never mix the two words.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
// The Qt backend turns this bit into a stay-on-top hint when it syncs the window.
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
// The Qt backend gives such a window the Qt::Tool flag.
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
// The Qt backend maps this bit to a widget that does not accept focus.
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// Class styles go in WNDCLASS::style and are shared by every window of the class. They are a
// separate bit set from the WS_ window styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// The most negative int. It can never be a real coordinate, so it marks "choose for me" in
// CreateWindowEx's position and size arguments.
constexpr int CW_USEDEFAULT = int(0x80000000);

// ---------------------------------------------------------------------------------------------
// Messages

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NOTIFY = 0x004E;
// Both messages are numbered from 0x0081, well apart from the client-area messages below 0x0080
// that share most of their names.
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
// Each non-client mouse message is its client-area counterpart minus 0x160. For example,
// WM_LBUTTONDOWN 0x0201 - 0x160 = WM_NCLBUTTONDOWN 0x00A1.
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_NCMBUTTONUP = 0x00A8;
constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
// WM_KEYFIRST to WM_KEYLAST (0x0100 to 0x0108) is an inclusive filter range for PeekMessage and
// GetMessage that takes only keyboard messages.
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_ENTERIDLE = 0x0121;
// One colour message for each control kind, numbered from 0x0132 to 0x0138.
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// WM_MOUSEFIRST to WM_MOUSELAST (0x0200 to 0x020A) covers only client-area mouse messages. The
// non-client ones, at 0x00A0 to 0x00A9, fall outside this filter.
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
// Each button has a down, up and double-click triple: left 0x0201 to 0x0203, right 0x0204 to
// 0x0206, middle 0x0207 to 0x0209.
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
// Messages below WM_USER are the system's. From WM_USER a window class numbers its own messages,
// and from WM_APP the application does.
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// WM_ACTIVATE
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
// WA_CLICKACTIVE differs from WA_ACTIVE only in that a mouse click caused the activation.
constexpr WORD WA_CLICKACTIVE = 2;
// WM_MOUSEACTIVATE answers
constexpr LRESULT MA_ACTIVATE = 1;
// The ANDEAT answers activate (or don't) and also discard the click that caused the question.
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;
// WM_SIZE kinds
constexpr WPARAM SIZE_RESTORED = 0;
// SIZE_ kinds arrive in WM_SIZE's wParam.
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_NCHITTEST answers
constexpr LRESULT HTERROR = -2;
// Negative answers are why these are LRESULT, a signed type. HTTRANSPARENT lets WindowFromPoint
// look through to the window beneath.
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTSYSMENU = 3;
constexpr LRESULT HTMENU = 5;
constexpr LRESULT HTHSCROLL = 6;
constexpr LRESULT HTVSCROLL = 7;
constexpr LRESULT HTMINBUTTON = 8;
constexpr LRESULT HTMAXBUTTON = 9;
// HTLEFT to HTBOTTOMRIGHT (10 to 17) are exactly the sizing edges and corners. A range test of 10
// to 17 picks out any resize grip, while HTBORDER (18) falls outside it.
constexpr LRESULT HTLEFT = 10;
constexpr LRESULT HTRIGHT = 11;
constexpr LRESULT HTTOP = 12;
constexpr LRESULT HTTOPLEFT = 13;
constexpr LRESULT HTTOPRIGHT = 14;
constexpr LRESULT HTBOTTOM = 15;
constexpr LRESULT HTBOTTOMLEFT = 16;
constexpr LRESULT HTBOTTOMRIGHT = 17;
constexpr LRESULT HTBORDER = 18;
constexpr LRESULT HTCLOSE = 20;

// WM_SYSCOMMAND codes (compare after masking with 0xFFF0)
constexpr WPARAM SC_SIZE = 0xF000;
// Example: a wParam of 0xF012, masked with 0xFFF0, gives 0xF010, which is SC_MOVE.
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_RESTORE = 0xF120;

// Mouse key flags in wParam
constexpr WPARAM MK_LBUTTON = 0x0001;
// The flags combine. For example, a left press with Shift held gives 0x0005.
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
// One wheel notch is 120. A delta of 240 is two notches, and smaller deltas should be summed until
// they reach 120.
constexpr int WHEEL_DELTA = 120;
// The high word is cast to SHORT so that rolling toward the user reads as negative. For example, a
// high word of 0xFF88 gives -120.
constexpr SHORT GET_WHEEL_DELTA_WPARAM(WPARAM w) { return SHORT(HIWORD(w)); }
// The low word holds the MK_ flags.
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM w) { return LOWORD(w); }

// Virtual keys
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
// VK_MENU is the Alt key; the Qt backend maps Alt to it.
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
// The keypad digits follow as VK_NUMPAD0 + n. The keypad operators start right after them at 0x6A.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
// F1 to F12 are contiguous, 0x70 to 0x7B, so Fn is VK_F1 + n - 1. VK_F4, VK_F10 and VK_F12 fit
// this, and the Qt backend relies on it.
constexpr int VK_F1 = 0x70;
constexpr int VK_F4 = 0x73;
constexpr int VK_F10 = 0x79;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
// Letters and digits use their upper-case ASCII codes.

// ---------------------------------------------------------------------------------------------
// Records

struct WNDCLASS {
    // CS_ bits.
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    // Extra bytes reserved per class.
    int cbClsExtra = 0;
    // Extra bytes reserved in each window, addressed by non-negative GetWindowLongPtr indexes. For
    // example, 2 * sizeof(LONG_PTR) gives slots at index 0 and index sizeof(LONG_PTR).
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    // For example, (HBRUSH)(COLOR_WINDOW + 1) is the value 6. The +1 keeps COLOR_SCROLLBAR, index
    // 0, distinct from a null brush.
    HBRUSH hbrBackground = nullptr; // a brush, or a system colour index + 1
    LPCSTR lpszMenuName = nullptr;
    // The name that CreateWindowEx's className argument must match.
    LPCSTR lpszClassName = nullptr;
};
using WNDCLASSA = WNDCLASS;

// Mirrors CreateWindowEx's arguments for WM_NCCREATE and WM_CREATE: lpCreateParams is `param` and
// hMenu is `menu`. Note that the size and position fields run cy, cx, y, x, the reverse of the
// call's order.
struct CREATESTRUCT {
    LPVOID lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    // A LONG here, so WS_POPUP (0x80000000) makes it negative. Test bits; don't test the sign.
    LONG style = 0;
    LPCSTR lpszName = nullptr;
    LPCSTR lpszClass = nullptr;
    // The extended style goes here, not in `style`.
    DWORD dwExStyle = 0;
};
using CREATESTRUCTA = CREATESTRUCT;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // Milliseconds, the same value GetMessageTime reports.
    DWORD time = 0;
    // The cursor position in screen coordinates.
    POINT pt{};
};

// Filled by BeginPaint and handed back unchanged to EndPaint.
struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    // Bounds the part to repaint, in client coordinates.
    RECT rcPaint{};
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
    // Reserved; leave untouched.
    BYTE rgbReserved[32]{};
};

// Carried by WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED. `flags` holds SWP_ bits, which say
// which of the fields apply.
struct WINDOWPOS {
    HWND hwnd = nullptr;
    HWND hwndInsertAfter = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
};

struct NCCALCSIZE_PARAMS {
    // On WM_NCCALCSIZE, rgrc[0] holds the proposed window rectangle, and on return it holds the
    // client rectangle.
    RECT rgrc[3]{};
    WINDOWPOS* lppos = nullptr;
};

// Filled through WM_GETMINMAXINFO. The track sizes bound interactive resizing, and ptMaxSize and
// ptMaxPosition place a maximized window.
struct MINMAXINFO {
    // Reserved; not read.
    POINT ptReserved{};
    POINT ptMaxSize{};
    POINT ptMaxPosition{};
    POINT ptMinTrackSize{};
    POINT ptMaxTrackSize{};
};

// fMask's SIF_ bits choose which fields are read or written. With a page, the largest position is
// nMax - nPage + 1. For example, nMin 0, nMax 99 and nPage 10 allow positions 0 to 90.
struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    // The thumb's position while it is being dragged, asked for with SIF_TRACKPOS.
    int nTrackPos = 0;
};

// ---------------------------------------------------------------------------------------------
// Window classes and windows

ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* out);
// Writes the class name into `buffer`, which holds `size` chars.
int GetClassName(HWND hwnd, LPSTR buffer, int size);

// `menu` is the control id for child windows.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Always passes exStyle 0. Extended styles such as WS_EX_TOPMOST need CreateWindowEx or
// GWL_EXSTYLE.
inline HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                         HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
BOOL DestroyWindow(HWND hwnd);
// A handle can outlive its window, so check one that has been held across calls before using it.
BOOL IsWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetParent(HWND hwnd); // the parent of a child window, else the owner
// Returns the previous parent.
HWND SetParent(HWND hwnd, HWND newParent);
HWND GetDesktopWindow();

// Sibling walk: GetWindow(parent, GW_CHILD), then GW_HWNDNEXT repeatedly until null, visits the
// children from top to bottom of the z order.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2; // next lower in the z order
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5; // the topmost child
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);
// Finds the child whose id, the `menu` argument given when it was created, equals `id`;
// GetDlgCtrlID reads that id back.
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);

// Returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd); // the window and all its ancestors are visible
BOOL IsZoomed(HWND hwnd);
BOOL IsIconic(HWND hwnd);

// These are markers for SetWindowPos's insertAfter, never real windows. HWND_TOP is null, so
// nullptr also means top. HWND_TOPMOST and HWND_NOTOPMOST move the window into or out of the
// topmost band.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
// As a parent, it makes a window that only receives messages.
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(-3);
// Each NO flag makes its arguments ignored. For example, SetWindowPos(h, nullptr, 10, 20, 0, 0,
// SWP_NOSIZE | SWP_NOZORDER) only moves the window.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
// Asks for the frame to be measured again. Send it after changing GWL_STYLE so that the new frame
// takes effect.
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
// Skips WM_WINDOWPOSCHANGING, so a window procedure cannot adjust the move.
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Positions a child in its parent's client coordinates and a top-level window in screen
// coordinates.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);

// Window rectangle in screen coordinates; client rectangle at (0, 0).
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
// Converts the point in place.
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
// Returns the offset added (low word x, high word y, both signed).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// Grows a wanted client rectangle into the window rectangle that the style's frame and caption,
// plus the menu bar when `menu` is set, need. Its width and height are what CreateWindowEx
// expects.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);

BOOL EnableWindow(HWND hwnd, BOOL enable); // returns whether it was disabled before
BOOL IsWindowEnabled(HWND hwnd);

// Negative indexes select built-in fields. Each GWL_ name equals its GWLP_ twin. Setting
// GWLP_WNDPROC returns the old procedure, which the new one chains to through CallWindowProc.
// GWLP_USERDATA is a slot left for the application.
constexpr int GWL_WNDPROC = -4;
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWL_ID = -12;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int GWLP_USERDATA = -21;
// Non-negative indexes address the class's extra window bytes (cbWndExtra) in pointer-sized slots
// starting at that byte offset.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
// Returns the previous value.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
// LONG may be narrower than a pointer; use the Ptr variants for pointers.
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

BOOL SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
// Excludes the terminating NUL, so a buffer for GetWindowText needs this plus 1.
int GetWindowTextLength(HWND hwnd);

// The deepest visible, enabled window under a screen point (HTTRANSPARENT windows let it through).
HWND WindowFromPoint(POINT screenPoint);
// The child (or the window itself) whose rectangle holds a client point; hidden children count.
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint);

// The system takes over the region (it deletes it when replaced or when the window goes).
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
// Copies the window region into `region`; returns its kind, ERROR when the window has none.
int GetWindowRgn(HWND hwnd, HRGN region);

// ---------------------------------------------------------------------------------------------
// Messages

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The message has a null hwnd, so a window filter never catches it, and DispatchMessage has no
// window to send it to.
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
DWORD GetCurrentThreadId();
// Makes GetMessage return 0 and end the loop; exitCode travels in WM_QUIT's wParam.
void PostQuitMessage(int exitCode);

// Without PM_REMOVE the message stays queued, to be read again.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;
// hwnd filter: null for every message of the thread, (HWND)-1 for messages without a window, else
// that window and its descendants. Range: [min, max], both 0 for every message.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// 0 for WM_QUIT, -1 on error, else nonzero.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL WaitMessage();
// Turns key presses into WM_CHAR messages. The Qt backend leaves control-key characters for it to
// make.
BOOL TranslateMessage(const MSG* msg);
// Calls the procedure of msg->hwnd and returns its answer.
LRESULT DispatchMessage(const MSG* msg);
// Messages a window procedure does not handle go here.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
DWORD GetMessagePos(); // screen point of the last message retrieved, signed 16-bit halves
LONG GetMessageTime();
BOOL InSendMessage();

// ---------------------------------------------------------------------------------------------
// Painting

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// Returns whether anything waits to be painted.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
// Example: RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW repaints both the frame and the client area
// before returning.
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
// Call this only in WM_PAINT and pair it with EndPaint. It validates the update region; without
// it, WM_PAINT keeps coming.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// GetDC(hwnd) (the client area) and ReleaseDC are the graphics layer's calls, answered here.
HDC GetWindowDC(HWND hwnd); // the whole window including the non-client area
// Moves the client contents by (dx, dy) within `clip` (or the client area) and invalidates what
// was uncovered. Children move with it only when `scroll` is null.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);

// ---------------------------------------------------------------------------------------------
// Input

HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
// Returns the window that had focus.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
// High bit set while the key is down; low bit toggles with each press.
SHORT GetKeyState(int virtualKey);
// The state right now, as opposed to the state at the last message read.
SHORT GetAsyncKeyState(int virtualKey);
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);

// Standard cursors (LoadCursor with a null instance).
inline LPCSTR MAKEINTRESOURCE(uintptr_t id) { return reinterpret_cast<LPCSTR>(id); }
// The Qt backend's Shape maps these ids to Qt cursor shapes. IDC_ARROW and any other id become the
// arrow.
inline LPCSTR const IDC_ARROW = MAKEINTRESOURCE(32512);
inline LPCSTR const IDC_IBEAM = MAKEINTRESOURCE(32513);
inline LPCSTR const IDC_WAIT = MAKEINTRESOURCE(32514);
inline LPCSTR const IDC_CROSS = MAKEINTRESOURCE(32515);
inline LPCSTR const IDC_UPARROW = MAKEINTRESOURCE(32516);
inline LPCSTR const IDC_SIZENWSE = MAKEINTRESOURCE(32642);
inline LPCSTR const IDC_SIZENESW = MAKEINTRESOURCE(32643);
inline LPCSTR const IDC_SIZEWE = MAKEINTRESOURCE(32644);
inline LPCSTR const IDC_SIZENS = MAKEINTRESOURCE(32645);
inline LPCSTR const IDC_SIZEALL = MAKEINTRESOURCE(32646);
inline LPCSTR const IDC_NO = MAKEINTRESOURCE(32648);
inline LPCSTR const IDC_HAND = MAKEINTRESOURCE(32649);
inline LPCSTR const IDC_APPSTARTING = MAKEINTRESOURCE(32650);
// Shares 32512 with IDC_ARROW. Which one is meant depends on whether LoadIcon or LoadCursor gets
// it.
inline LPCSTR const IDI_APPLICATION = MAKEINTRESOURCE(32512);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name); // only the standard cursors
HICON LoadIcon(HINSTANCE instance, LPCSTR name);     // only IDI_APPLICATION
HCURSOR SetCursor(HCURSOR cursor);                   // returns the previous one
HCURSOR GetCursor();
int ShowCursor(BOOL show);
// Screen coordinates.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);

// ---------------------------------------------------------------------------------------------
// Timers

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
// Stops the timer with the same hwnd and id pair.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---------------------------------------------------------------------------------------------
// Scroll bars of windows (WS_HSCROLL, WS_VSCROLL)

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
// Request codes come in the low word of WM_HSCROLL and WM_VSCROLL. The LINE, PAGE and end names
// share values, so one switch serves both bars.
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
// The position that comes with a track request is 16-bit. For larger ranges, read nTrackPos with
// SIF_TRACKPOS.
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_LEFT = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_RIGHT = 7;
constexpr WORD SB_ENDSCROLL = 8;
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
// Disables the bar instead of hiding it when the range needs no scrolling.
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
// Equals 0x17. It does not include SIF_DISABLENOSCROLL.
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
// Returns the new position.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw); // returns the previous position
int GetScrollPos(HWND hwnd, int bar);
// Sets min and max only; the page and position stay as they are.
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);

// ---------------------------------------------------------------------------------------------
// System metrics and colours: fixed values, the same on every backend (see docs/architecture.md).

constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_MOUSEWHEELPRESENT = 75;
// The alias pairs share an index, so they return the same value.
constexpr int SM_CXFIXEDFRAME = SM_CXDLGFRAME;
constexpr int SM_CYFIXEDFRAME = SM_CYDLGFRAME;
constexpr int SM_CXSIZEFRAME = SM_CXFRAME;
constexpr int SM_CYSIZEFRAME = SM_CYFRAME;
// GetSystemMetrics itself is the graphics layer's; the window manager sets these values there.

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
// The 3D names share their index with the button colours.
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

// ---------------------------------------------------------------------------------------------
// Clipboard

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
// Open first, then EmptyClipboard, then SetClipboardData, then CloseClipboard. Reading uses the
// same open and close around GetClipboardData.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// CF_TEXT: a GlobalAlloc block holding a NUL-terminated text; CF_BITMAP: a bitmap handle. The
// clipboard owns the data afterwards.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard keeps the data; the caller must not free it.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

// ---------------------------------------------------------------------------------------------
// Message boxes

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
// Icons are values in bits 4 to 7, not separate bits: 0x30 is 0x10 | 0x20. Compare (type & 0xF0)
// == MB_ICONEXCLAMATION rather than testing single bits.
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;
// The IDs that MessageBox returns, one for each button.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// `type` takes an MB_ICON value.
BOOL MessageBeep(UINT type);
#include "platform/winmenu.h"
// The standard controls and dialogs come with this header wherever they are on the include path:
// everywhere but inside the window manager's core, which must not use them.
#if __has_include("platform/winctl.h")
#include "platform/winctl.h"
#endif
