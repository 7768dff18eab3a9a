// The resource table: strings, menus, accelerators, dialog templates and icons registered by id.
#include "platform/mfc/resources.h"

#include "platform/mfc/app.h"
#include "state.h"

#include <cstring>
#include <map>

namespace mfc {

namespace {

// Every table lives in the framework state, and ClearResources empties them all at once.
ResourceTable& R() { return AfxState().resources; }

// The function recurses into popups. An item with id 0 and empty text is a separator, and any
// other item is a string. On failure, items already appended stay in the menu, so the caller
// destroys the whole menu.
bool AppendItems(HMENU menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        if (!item.popup.empty()) {
            HMENU sub = CreatePopupMenu();
            if (!sub || !AppendItems(sub, item.popup)) {
                DestroyMenu(sub);
                return false;
            }
            // Once appended as a popup, the submenu belongs to its parent and is destroyed with
            // it, so it is destroyed here only when appending fails.
            if (!AppendMenu(menu, MF_POPUP | item.flags, reinterpret_cast<UINT_PTR>(sub), item.text.c_str())) {
                DestroyMenu(sub);
                return false;
            }
        } else if (item.id == 0 && item.text.empty()) {
            if (!AppendMenu(menu, MF_SEPARATOR, 0, nullptr))
                return false;
        } else if (!AppendMenu(menu, MF_STRING | item.flags, item.id, item.text.c_str())) {
            return false;
        }
    }
    return true;
}

} // namespace

// Registering an id again replaces the earlier entry. The same holds for menus, accelerators and
// dialogs.
void RegisterString(UINT id, std::string text) { R().strings[id] = std::move(text); }

void RegisterMenu(UINT id, std::vector<MenuItem> items) { R().menus[id] = std::move(items); }

void RegisterAccelerators(UINT id, std::vector<ACCEL> entries) { R().accelerators[id] = std::move(entries); }

void RegisterDialog(UINT id, DialogTemplate dialog) { R().dialogs[id] = std::move(dialog); }

void RegisterIcon(UINT id) { R().icons.insert(id); }

void ClearResources() { R() = ResourceTable{}; }

const std::string* FindString(UINT id)
{
    auto it = R().strings.find(id);
    if (it != R().strings.end())
        return &it->second;
    // The framework's own strings, unless the program gives its own: the idle message and the
    // prompts of the framework's commands (the prompt, then the short name after "\n").
    static const std::map<UINT, std::string> framework = {
        {AFX_IDS_IDLEMESSAGE, "Ready"},
        {ID_FILE_PRINT, "Prints the active document\nPrint"},
        {ID_APP_EXIT, "Quits the application\nExit"},
        {ID_EDIT_COPY, "Copies the selection and puts it on the clipboard\nCopy"},
        {ID_EDIT_SELECT_ALL, "Selects the whole document\nSelect All"},
        {ID_VIEW_STATUS_BAR, "Shows or hides the status bar\nToggle Status Bar"},
        {ID_APP_ABOUT, "Shows the program's information, version number and copyright\nAbout"},
        {ID_NEXT_PANE, "Moves to the next window pane\nNext Pane"},
        {ID_PREV_PANE, "Moves to the previous window pane\nPrevious Pane"},
    };
    // Program strings take precedence over built-in ones. A returned program string stays valid
    // only until its id is registered again or the table is cleared.
    auto builtIn = framework.find(id);
    return builtIn == framework.end() ? nullptr : &builtIn->second;
}

const DialogTemplate* FindDialog(UINT id)
{
    auto it = R().dialogs.find(id);
    return it == R().dialogs.end() ? nullptr : &it->second;
}

HMENU LoadMenuResource(UINT id)
{
    auto it = R().menus.find(id);
    if (it == R().menus.end())
        return nullptr;
    // Each call builds a new menu that the caller owns and must destroy or attach.
    HMENU menu = CreateMenu();
    if (!menu)
        return nullptr;
    if (!AppendItems(menu, it->second)) {
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

HACCEL LoadAcceleratorResource(UINT id)
{
    auto it = R().accelerators.find(id);
    // An empty accelerator list gives null instead of an empty table.
    if (it == R().accelerators.end() || it->second.empty())
        return nullptr;
    return CreateAcceleratorTable(it->second.data(), int(it->second.size()));
}

bool HasMenu(UINT id) { return R().menus.count(id) != 0; }

bool HasIcon(UINT id) { return R().icons.count(id) != 0; }

} // namespace mfc

int AfxLoadString(UINT id, LPSTR buffer, UINT size)
{
    const std::string* text = mfc::FindString(id);
    if (!buffer || size == 0)
        return 0;
    if (!text) {
        buffer[0] = '\0';
        return 0;
    }
    // The copy is truncated and always terminated, and the count of characters copied is returned.
    // For example, "Ready" with size 4 gives "Rea" and 3.
    size_t n = std::min<size_t>(text->size(), size - 1);
    std::memcpy(buffer, text->data(), n);
    buffer[n] = '\0';
    return int(n);
}
