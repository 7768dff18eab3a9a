// Message boxes built from a dialog template: icon, text and a row of buttons.
#include "platform/message_icon.h"

#include "control_helpers.h"
#include "platform/run_mode.h"

#include <algorithm>
#include <sstream>

namespace user {
namespace {

// Lays out a message box as an in-memory dialog template and runs it modally. RunDialogMessageBox
// picks the buttons from the MB_ type bits, measures the text with the default GUI font in pixels
// and converts the layout to dialog units. A Box holding the cancel answer, the focused button and
// the icon bitmap reaches BoxProc as the dialog's init parameter. BoxProc keeps that pointer in
// DWLP_USER to answer commands. MakeIcon paints the icon as a 32-bit bitmap, which the caller
// deletes after the dialog returns. When a close request is pending, the dialog's result is
// replaced by a declining answer.
constexpr int kIcon = 32;
constexpr int kMargin = 12;
constexpr int kButtonW = 75, kButtonH = 23, kGap = 6;

struct Box {
    int cancelAnswer = 0; // what Escape and closing answer (0: nothing)
    // The id of the button focused first, which is also the one given BS_DEFPUSHBUTTON.
    int focusId = 0;
    HBITMAP icon = nullptr;
};

// The icon as a 32-bit picture: a red disc with a white cross (stop), a yellow triangle with "!",
// a blue disc with "i", a green disc with "?".
HBITMAP MakeIcon(UINT type)
{
    UINT kind = type & 0xF0;
    // Without icon bits there is no bitmap, and the layout leaves no icon column.
    if (!kind)
        return nullptr;
    std::vector<uint32_t> px(size_t(kIcon * kIcon), 0);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    auto bgra = [](COLORREF c) {
        // 32-bit bitmap rows hold blue in the low byte, so the COLORREF channels are swapped and
        // the alpha is made opaque.
        return uint32_t(GetBValue(c)) | uint32_t(GetGValue(c)) << 8 | uint32_t(GetRValue(c)) << 16 | 0xFF000000u;
    };
    uint32_t back = bgra(face);
    COLORREF fill = kind == MB_ICONHAND          ? RGB(200, 0, 0)
                    : kind == MB_ICONEXCLAMATION ? RGB(240, 200, 0)
                    : kind == MB_ICONQUESTION    ? RGB(0, 128, 0)
                                                 : RGB(0, 0, 200);
    COLORREF mark = kind == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255);
    for (int y = 0; y < kIcon; ++y)
        for (int x = 0; x < kIcon; ++x) {
            bool inside;
            if (kind == MB_ICONEXCLAMATION)
                inside = y >= 2 && std::abs(2 * x - (kIcon - 1)) <= (y - 2) + 1;
            else
                inside = (x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) <= 15.0 * 15.0;
            bool ink = false;
            if (inside) {
                if (kind == MB_ICONHAND)
                    ink = (std::abs(x - y) <= 2 || std::abs(x + y - (kIcon - 1)) <= 2) && x > 8 && x < 23 && y > 8 &&
                          y < 23;
                else if (kind == MB_ICONEXCLAMATION || kind == MB_ICONASTERISK)
                    ink = x >= 14 && x <= 17 &&
                          ((kind == MB_ICONEXCLAMATION) ? ((y >= 10 && y <= 22) || (y >= 25 && y <= 28))
                                                        : ((y >= 7 && y <= 10) || (y >= 13 && y <= 25)));
                else // question
                    ink = (y >= 7 && y <= 9 && x >= 11 && x <= 20) || (x >= 19 && x <= 21 && y >= 7 && y <= 15) ||
                          (y >= 14 && y <= 16 && x >= 14 && x <= 21) || (x >= 14 && x <= 16 && y >= 14 && y <= 20) ||
                          (x >= 14 && x <= 16 && y >= 23 && y <= 25);
            }
            // Pixels outside the shape take the button face colour, so the icon blends with the
            // dialog background.
            px[size_t(y * kIcon + x)] = !inside ? back : bgra(ink ? mark : fill);
        }
    return CreateBitmap(kIcon, kIcon, 1, 32, px.data());
}

INT_PTR BoxProc(HWND dlg, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_INITDIALOG: {
        // The Box lives on RunDialogMessageBox's stack for the whole modal loop, so its stored
        // pointer stays valid for every command.
        SetWindowLongPtr(dlg, DWLP_USER, lp);
        auto* box = reinterpret_cast<Box*>(lp);
        if (HWND icon = GetDlgItem(dlg, 20))
            SendMessage(icon, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(box->icon));
        // Returning FALSE after setting focus keeps the dialog manager from moving focus to the
        // first tab stop.
        if (HWND def = GetDlgItem(dlg, box->focusId)) {
            SetFocus(def);
            return FALSE;
        }
        return TRUE;
    }
    case WM_COMMAND: {
        auto* box = reinterpret_cast<Box*>(GetWindowLongPtr(dlg, DWLP_USER));
        int id = LOWORD(wp);
        // Escape or closing without a Cancel button ends the box only when cancelAnswer is set, so
        // Yes/No and Abort/Retry/Ignore boxes ignore it.
        if (id == IDCANCEL && !GetDlgItem(dlg, IDCANCEL)) {
            if (box && box->cancelAnswer)
                EndDialog(dlg, box->cancelAnswer);
            return TRUE;
        }
        // Only ids from IDOK to IDNO that belong to an existing button end the dialog.
        if (id >= IDOK && id <= IDNO && GetDlgItem(dlg, id))
            EndDialog(dlg, id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

int RunDialogMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    std::vector<std::pair<int, const char*>> buttons;
    Box box;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        box.cancelAnswer = IDCANCEL;
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
        box.cancelAnswer = IDCANCEL;
        break;
    case MB_YESNO:
        buttons = {{IDYES, "&Yes"}, {IDNO, "&No"}};
        break;
    case MB_RETRYCANCEL:
        buttons = {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
        box.cancelAnswer = IDCANCEL;
        break;
    default:
        buttons = {{IDOK, "OK"}};
        box.cancelAnswer = IDOK;
        break;
    }
    // The MB_DEFBUTTON bits choose the default index, capped at the last button: MB_DEFBUTTON3 on
    // a Yes/No box gives index 1, which is No.
    size_t def = std::min<size_t>(buttons.size() - 1, (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0);
    box.focusId = buttons[def].first;

    // Measure in pixels with the dialog font, then express the layout in dialog units.
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    GetTextMetrics(screen, &tm);
    SIZE alpha{};
    GetTextExtentPoint32(screen, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &alpha);
    // 52 letters divided by 26 give twice the average width, which is then halved with rounding.
    // For example, alpha.cx 312 gives 12, and (12 + 1) / 2 = 6.
    int baseX = std::max<int>(1, (alpha.cx / 26 + 1) / 2), baseY = std::max<int>(1, tm.tmHeight);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(!line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
    if (lines.empty())
        lines.push_back("");
    int textW = 0;
    for (const std::string& line : lines)
        textW = std::max(textW, TextWidth(screen, line));
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    // Dialog units are 4 per baseX across and 8 per baseY down, rounded up so controls are never
    // smaller than measured. With baseX 6, 75 pixels become (300 + 5) / 6 = 50 units.
    auto dx = [&](int px) { return (px * 4 + baseX - 1) / baseX; };
    auto dy = [&](int px) { return (px * 8 + baseY - 1) / baseY; };

    box.icon = MakeIcon(type);
    int textLeft = kMargin + (box.icon ? kIcon + kMargin : 0);
    int textH = int(lines.size()) * baseY;
    // The body is as tall as the taller of the text and the icon; the text is centred vertically
    // within it.
    int bodyH = std::max(textH, box.icon ? kIcon : 0);
    int n = int(buttons.size());
    int rowW = n * kButtonW + (n - 1) * kGap;
    // The width fits either the icon column plus the text or the button row, plus margins,
    // whichever is wider.
    int width = std::max(textLeft + textW + kMargin, rowW + 2 * kMargin);
    int height = kMargin + bodyH + kMargin + kButtonH + kMargin;

    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    // System-modal and topmost types make the dialog topmost.
    t.exStyle = (type & (MB_SYSTEMMODAL | MB_TOPMOST)) ? WS_EX_TOPMOST : 0;
    t.caption = caption;
    t.cx = dx(width);
    t.cy = dy(height);
    if (box.icon)
        t.items.push_back(
            {WC_STATIC, "", 20, WS_CHILD | WS_VISIBLE | SS_BITMAP, dx(kMargin), dy(kMargin), dx(kIcon), dy(kIcon)});
    t.items.push_back({WC_STATIC, text, 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, dx(textLeft),
                       dy(kMargin + (bodyH - textH) / 2), dx(textW + 2), dy(textH)});
    // The button row is centred horizontally.
    int left = (width - rowW) / 2;
    for (int i = 0; i < n; ++i)
        t.items.push_back({WC_BUTTON, buttons[size_t(i)].second, buttons[size_t(i)].first,
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | (size_t(i) == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                           dx(left + i * (kButtonW + kGap)), dy(height - kMargin - kButtonH), dx(kButtonW),
                           dy(kButtonH)});
    INT_PTR r = DialogBoxIndirectParam(nullptr, &t, owner, &BoxProc, reinterpret_cast<LPARAM>(&box));
    if (box.icon)
        DeleteObject(box.icon);
    // Ended by a request to close the program: the answer that declines (No for Yes/No, Abort for
    // Abort/Retry/Ignore), as closing the box answers where it can be closed.
    if (user::runmode::ClosePending()) {
        if (box.cancelAnswer)
            return box.cancelAnswer;
        return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDABORT;
    }
    // A negative dialog result is reported as 0.
    return r < 0 ? 0 : int(r);
}

} // namespace user

// Gives other code the same painted icon; the caller deletes the returned bitmap.
HBITMAP CreateMessageIconBitmap(UINT type) { return user::MakeIcon(type); }
