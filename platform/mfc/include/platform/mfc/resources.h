// Resources in code: a program registers its strings, menus, accelerator tables, dialog templates
// and icons by id at start, and the framework loads them by id as it would from the program file.
#pragma once

#include "platform/winuser.h"

#include <string>
#include <vector>

// Ids the framework gives meaning to.
constexpr UINT AFX_IDS_APP_TITLE = 0xE000;    // 57344: caption of message boxes that give none
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;  // 57345: the status bar's message when idle ("Ready")
constexpr UINT AFX_IDS_UNKNOWNERROR = 0xF108; // text of the box for an exception without its own text

namespace mfc {

// One menu item: a command (id), a separator (id 0 and no text) or a popup (non-empty `popup`).
struct MenuItem {
    MenuItem() = default;
    MenuItem(std::string itemText, UINT itemId, UINT itemFlags = 0)
        : text(std::move(itemText)), id(itemId), flags(itemFlags)
    {}
    std::string text;
    UINT id = 0;
    UINT flags = 0; // MF_GRAYED, MF_CHECKED, MF_MENUBREAK...
    std::vector<MenuItem> popup;

    static MenuItem Separator() { return MenuItem{}; }
    static MenuItem Popup(std::string text, std::vector<MenuItem> items)
    {
        MenuItem m;
        m.text = std::move(text);
        m.popup = std::move(items);
        return m;
    }
};

void RegisterString(UINT id, std::string text);
void RegisterMenu(UINT id, std::vector<MenuItem> items);
void RegisterAccelerators(UINT id, std::vector<ACCEL> entries);
void RegisterDialog(UINT id, DialogTemplate dialog);
// The program's icons have no pictures of their own here; registering the id makes LoadIcon answer.
void RegisterIcon(UINT id);
// Forgets every registration (tests).
void ClearResources();

// The registered string, or null.
const std::string* FindString(UINT id);
const DialogTemplate* FindDialog(UINT id);
// A new menu (bar) or accelerator table made from the registration; null when there is none.
HMENU LoadMenuResource(UINT id);
HACCEL LoadAcceleratorResource(UINT id);
bool HasIcon(UINT id);
bool HasMenu(UINT id);

} // namespace mfc

// Copies the string into the buffer (cut to fit, NUL-terminated); the number of characters copied,
// 0 when there is no such string.
int AfxLoadString(UINT id, LPSTR buffer, UINT size);
