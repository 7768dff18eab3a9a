// A parent window that records notifications, and typing helpers, for the tests of the controls.
#pragma once

#include "wm_fixture.h"

#include "platform/winctl.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace wmtest {

class CtlTest : public WmTest {
protected:
    void SetUp() override
    {
        WmTest::SetUp();
        watch = {WM_COMMAND, WM_DRAWITEM, WM_MEASUREITEM, WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX};
        parent = Top(0, 0, 300, 220);
        SetActiveWindow(parent);
    }

    HWND Make(LPCSTR cls, DWORD style, int x, int y, int w, int h, int id, LPCSTR text = "")
    {
        return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                              reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
    }

    // (control id, notification code) of every WM_COMMAND the parent got, in order.
    std::vector<std::pair<int, int>> Notes() const
    {
        std::vector<std::pair<int, int>> out;
        for (const Entry& e : log)
            if (e.message == WM_COMMAND)
                out.push_back({int(LOWORD(e.wParam)), int(HIWORD(e.wParam))});
        return out;
    }
    std::vector<std::pair<int, int>> TakeNotes()
    {
        auto out = Notes();
        log.clear();
        return out;
    }

    static int VkOf(char c)
    {
        if (std::isalpha(static_cast<unsigned char>(c)))
            return std::toupper(static_cast<unsigned char>(c));
        if (std::isdigit(static_cast<unsigned char>(c)))
            return c;
        return c == ' ' ? VK_SPACE : 0xBA;
    }
    // Types the text key by key and lets the queue run.
    static void Type(const std::string& text)
    {
        for (char c : text) {
            user::headless::KeyDown(VkOf(c), std::string(1, c));
            user::headless::KeyUp(VkOf(c));
        }
        user::headless::Pump();
    }
    static void Key(int vk, bool shift = false, bool ctrl = false)
    {
        if (shift)
            user::headless::KeyDown(VK_SHIFT);
        if (ctrl)
            user::headless::KeyDown(VK_CONTROL);
        user::headless::KeyDown(vk);
        user::headless::KeyUp(vk);
        if (ctrl)
            user::headless::KeyUp(VK_CONTROL);
        if (shift)
            user::headless::KeyUp(VK_SHIFT);
        user::headless::Pump();
    }
    static std::string TextOf(HWND h)
    {
        char buf[512];
        int n = GetWindowText(h, buf, sizeof buf);
        return std::string(buf, size_t(n > 0 ? n : 0));
    }
    // Screen point of a client point of a window.
    static POINT At(HWND h, int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(h, &p);
        return p;
    }

    HWND parent = nullptr;
};

} // namespace wmtest
