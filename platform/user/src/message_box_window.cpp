// The message box as a window of our own: the text, a row of buttons, and a modal loop that ends
// when a button is chosen. Display backends that show message boxes on screen use it.
#include "core.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace user {
namespace {

constexpr const char* kClass = "#MessageBox";
constexpr int kMargin = 12;
constexpr int kButtonW = 75;
constexpr int kButtonH = 23;
constexpr int kGap = 6;

// State of one message box. It lives on RunMessageBoxWindow's stack and is reached through
// GWLP_USERDATA; the modal loop ends once result is nonzero.
struct Box {
    std::vector<std::string> lines;
    // (id, label) pairs in the order they are shown.
    std::vector<std::pair<int, const char*>> buttons;
    // The framed button: Enter or Space answers it, and the arrows and Tab move it.
    int defaultIndex = 0;
    // The button pressed by the mouse, -1 when none.
    int pressed = -1;
    int result = 0;
    int lineHeight = 13;
    int cancelId = 0; // what closing or Escape answers (0: nothing)
};

Box* BoxOf(HWND h) { return reinterpret_cast<Box*>(GetWindowLongPtr(h, GWLP_USERDATA)); }

// The buttons sit centered in one row above the bottom margin. Example: two buttons make 2×75+6 =
// 156; in a client 300 wide, button 0 starts at 72 and button 1 at 153.
RECT ButtonRect(HWND h, const Box& box, size_t i)
{
    RECT c;
    GetClientRect(h, &c);
    int n = int(box.buttons.size());
    int total = n * kButtonW + (n - 1) * kGap;
    int left = (c.right - total) / 2 + int(i) * (kButtonW + kGap);
    int top = c.bottom - kMargin - kButtonH;
    return {left, top, left + kButtonW, top + kButtonH};
}

int ButtonAt(HWND h, const Box& box, POINT p)
{
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        RECT r = ButtonRect(h, box, i);
        if (PtInRect(&r, p))
            return int(i);
    }
    return -1;
}

void Paint(HWND h, Box& box)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    int y = kMargin;
    for (const std::string& line : box.lines) {
        TextOut(dc, kMargin, y, line.c_str(), int(line.size()));
        y += box.lineHeight;
    }
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        RECT r = ButtonRect(h, box, i);
        bool down = box.pressed == int(i);
        FillSysColor(dc, r, COLOR_BTNFACE);
        RECT f = r;
        // The default button gets an outer frame, and its bevel is drawn one pixel inside it.
        if (int(i) == box.defaultIndex) {
            FrameRect(dc, &f, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&f, -1, -1);
        }
        // A pressed button swaps the bevel colors and its label shifts one pixel right and down.
        int tl = down ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT, br = down ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW;
        FillSysColor(dc, {f.left, f.top, f.right, f.top + 1}, tl);
        FillSysColor(dc, {f.left, f.top, f.left + 1, f.bottom}, tl);
        FillSysColor(dc, {f.left, f.bottom - 1, f.right, f.bottom}, br);
        FillSysColor(dc, {f.right - 1, f.top, f.right, f.bottom}, br);
        const char* label = box.buttons[i].second;
        SIZE ext{};
        GetTextExtentPoint32(dc, label, int(std::strlen(label)), &ext);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        TextOut(dc, (r.left + r.right - ext.cx) / 2 + (down ? 1 : 0), (r.top + r.bottom - ext.cy) / 2 + (down ? 1 : 0),
                label, int(std::strlen(label)));
    }
    SelectObject(dc, oldFont);
    EndPaint(h, &ps);
}

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    Box* box = BoxOf(h);
    if (!box)
        return DefWindowProc(h, m, w, l);
    switch (m) {
    case WM_PAINT:
        Paint(h, *box);
        return 0;
    case WM_LBUTTONDOWN:
        box->pressed = ButtonAt(h, *box, {GET_X_LPARAM(l), GET_Y_LPARAM(l)});
        if (box->pressed >= 0) {
            // Capture makes the release arrive even off the button.
            SetCapture(h);
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case WM_LBUTTONUP: {
        int at = ButtonAt(h, *box, {GET_X_LPARAM(l), GET_Y_LPARAM(l)});
        // Only a release over the same button that was pressed answers.
        if (box->pressed >= 0 && at == box->pressed)
            box->result = box->buttons[size_t(at)].first;
        box->pressed = -1;
        if (GetCapture() == h)
            ReleaseCapture();
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_KEYDOWN:
        if (w == WPARAM(VK_RETURN) || w == WPARAM(VK_SPACE))
            box->result = box->buttons[size_t(box->defaultIndex)].first;
        else if (w == WPARAM(VK_ESCAPE) && box->cancelId)
            box->result = box->cancelId;
        else if (w == WPARAM(VK_LEFT) || w == WPARAM(VK_RIGHT) || w == WPARAM(VK_TAB)) {
            int n = int(box->buttons.size());
            // Left steps back by adding n-1 modulo n: with 3 buttons and the default at 0, Left
            // gives 2.
            box->defaultIndex = (box->defaultIndex + (w == WPARAM(VK_LEFT) ? n - 1 : 1)) % n;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case WM_CLOSE:
        // The window is not destroyed here. Without a cancel answer, closing is ignored.
        if (box->cancelId)
            box->result = box->cancelId;
        return 0;
    default:
        return DefWindowProc(h, m, w, l);
    }
}

} // namespace

int RunMessageBoxWindow(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    WNDCLASS wc;
    // The class is registered on first use only.
    if (!GetClassInfo(nullptr, kClass, &wc)) {
        wc = WNDCLASS{};
        wc.lpfnWndProc = &Proc;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kClass;
        RegisterClass(&wc);
    }
    Box box;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        box.lines.push_back(line.empty() || line.back() != '\r' ? line : line.substr(0, line.size() - 1));
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: box.buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}; box.cancelId = IDCANCEL; break;
    case MB_ABORTRETRYIGNORE: box.buttons = {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}}; break;
    case MB_YESNOCANCEL: box.buttons = {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}; box.cancelId = IDCANCEL; break;
    case MB_YESNO: box.buttons = {{IDYES, "Yes"}, {IDNO, "No"}}; break;
    case MB_RETRYCANCEL: box.buttons = {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}}; box.cancelId = IDCANCEL; break;
    default: box.buttons = {{IDOK, "OK"}}; box.cancelId = IDOK; break;
    }
    // Clamped to the last button: MB_DEFBUTTON3 with only OK gives 0.
    box.defaultIndex = std::min<int>(int(box.buttons.size()) - 1, (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0);

    // Size from the text.
    HDC screen = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    GetTextMetrics(screen, &tm);
    box.lineHeight = std::max<LONG>(1, tm.tmHeight);
    int textW = 0;
    for (const std::string& line : box.lines) {
        SIZE ext{};
        GetTextExtentPoint32(screen, line.c_str(), int(line.size()), &ext);
        textW = std::max<int>(textW, ext.cx);
    }
    SelectObject(screen, oldFont);
    ReleaseDC(nullptr, screen);
    int buttonsW = int(box.buttons.size()) * kButtonW + (int(box.buttons.size()) - 1) * kGap;
    // Width is the wider of the text and the button row, plus margins. Height is the lines, the
    // button row and three margins: above the text, between text and buttons, and below the
    // buttons.
    RECT r{0, 0, std::max(textW, buttonsW) + 2 * kMargin,
           int(box.lines.size()) * box.lineHeight + 3 * kMargin + kButtonH};
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_TOPMOST);
    // 1024×768 stands in when there is no backend. The window is cut to the screen and centered
    // over a visible owner, or else over the screen.
    SIZE scr = S().backend ? S().backend->ScreenSize() : SIZE{1024, 768};
    int w = std::min<int>(r.right - r.left, scr.cx), h = std::min<int>(r.bottom - r.top, scr.cy);
    RECT around{0, 0, scr.cx, scr.cy};
    if (owner && IsWindowVisible(owner))
        GetWindowRect(owner, &around);
    int x = std::clamp<int>((around.left + around.right - w) / 2, 0, std::max<int>(0, scr.cx - w));
    int y = std::clamp<int>((around.top + around.bottom - h) / 2, 0, std::max<int>(0, scr.cy - h));

    HWND hwnd = CreateWindowEx(WS_EX_TOPMOST, kClass, caption.c_str(), style, x, y, w, h, owner, nullptr, nullptr, nullptr);
    if (!hwnd)
        return 0;
    // Messages that arrive before this line find no Box and go to DefWindowProc.
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&box));
    ShowWindow(hwnd, SW_SHOW);
    MSG m;
    // Ends on an answer, on the window's destruction or when ModalGetMessage fails; the last two
    // return 0.
    while (!box.result && IsWindow(hwnd) && ModalGetMessage(&m)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (IsWindow(hwnd)) {
        // Cleared before destruction because box goes out of scope on return.
        SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
    }
    return box.result;
}

} // namespace user
