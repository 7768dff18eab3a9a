// A headless screen, a recording window class and helpers shared by the window manager's tests.
#pragma once

#include "platform/gdi.h"
#include "platform/user_headless.h"
#include "platform/winuser.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace wmtest {

struct Entry {
    HWND hwnd;
    UINT message;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // Equality ignores wParam and lParam, so expected logs compare only windows and messages.
    friend bool operator==(const Entry& a, const Entry& b) { return a.hwnd == b.hwnd && a.message == b.message; }
};

// A handler answers a message itself by returning a value; std::nullopt lets DefWindowProc answer.
using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

class WmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Proc is a static window procedure, so it reaches the current test through self.
        self = this;
        user::headless::Start(320, 240);
        // Two otherwise equal classes, with and without CS_DBLCLKS, for double-click tests.
        Register("Rec", CS_DBLCLKS);
        Register("RecNoDbl", 0);
    }
    void TearDown() override
    {
        // The handlers are cleared before Stop, so windows destroyed by Stop get only default
        // handling.
        handlers.clear();
        user::headless::Stop();
        self = nullptr;
    }

    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        // Without a running test, messages go straight to DefWindowProc.
        if (self) {
            // An empty watch set logs every message; otherwise only the messages in it are logged.
            if (self->watch.empty() || self->watch.count(m))
                self->log.push_back({h, m, w, l});
            auto it = self->handlers.find(m);
            if (it != self->handlers.end())
                if (auto r = it->second(h, m, w, l))
                    return *r;
        }
        return DefWindowProc(h, m, w, l);
    }

    void Register(const char* name, UINT style, HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1))
    {
        WNDCLASS wc;
        wc.style = style;
        wc.lpfnWndProc = &WmTest::Proc;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = background;
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClass(&wc), 0);
    }

    // Defaults to a visible popup of class "Rec", with no owner.
    HWND Top(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE, DWORD ex = 0, const char* cls = "Rec")
    {
        return CreateWindowEx(ex, cls, "top", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    }
    HWND Child(HWND parent, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE, int id = 0,
               const char* cls = "Rec")
    {
        // The child id travels in the HMENU argument, as CreateWindowEx takes it for child
        // windows.
        return CreateWindowEx(0, cls, "child", style, x, y, w, h, parent, reinterpret_cast<HMENU>(uintptr_t(id)),
                              nullptr, nullptr);
    }

    // The logged messages in order, for one window or, with nullptr, for all windows.
    std::vector<UINT> Messages(HWND only = nullptr) const
    {
        std::vector<UINT> out;
        for (const Entry& e : log)
            if (!only || e.hwnd == only)
                out.push_back(e.message);
        return out;
    }
    // Every logged entry of one message, whatever the window.
    std::vector<Entry> Of(UINT message) const
    {
        std::vector<Entry> out;
        for (const Entry& e : log)
            if (e.message == message)
                out.push_back(e);
        return out;
    }

    // A handler that fills the client area with one colour on WM_PAINT.
    Handler PaintWith(std::map<HWND, COLORREF>* colours)
    {
        // BeginPaint and EndPaint run even for windows missing from the map, so their invalid area
        // is still validated.
        return [colours](HWND h, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            auto it = colours->find(h);
            if (it != colours->end()) {
                RECT c;
                GetClientRect(h, &c);
                HBRUSH b = CreateSolidBrush(it->second);
                FillRect(dc, &c, b);
                DeleteObject(b);
            }
            EndPaint(h, &ps);
            // Returning 0 answers the message, so DefWindowProc does not also handle WM_PAINT.
            return 0;
        };
    }

    // Holds the running test between SetUp and TearDown.
    static inline WmTest* self = nullptr;
    std::vector<Entry> log;
    std::set<UINT> watch; // empty: every message
    // At most one handler per message; assigning a second replaces the first.
    std::map<UINT, Handler> handlers;
};

// Reads one pixel of a composed screen bitmap.
inline COLORREF Pixel(HBITMAP screen, int x, int y) { return gdi::BitmapPixel(screen, x, y); }

} // namespace wmtest
