// The system window classes: the window manager registers a class of its own set or of the one
// class provider (the standard controls) the first time a window of it is made, from one table row
// that holds everything particular to the class. The provider's state lives in the window
// manager's state object, so user::Reset discards it with everything else.
#pragma once

#include "platform/winuser.h"

#include <cstddef>
#include <memory>

namespace user {

// One row of a class table.
struct SystemClass {
    LPCSTR name = nullptr;
    WNDPROC proc = nullptr;
    UINT style = 0;          // CS_ flags; every system class is also CS_GLOBALCLASS
    int background = -1;     // the COLOR_ index of the background brush, -1 for none
    LPCSTR cursor = nullptr; // a standard cursor (IDC_...)
    int extraBytes = 0;      // cbWndExtra
    UINT dialogCode = 0;     // DefWindowProc's answer to WM_GETDLGCODE for the class's windows
};

// What a provider keeps between calls (its handles, its hooks).
struct ProviderState {
    virtual ~ProviderState() = default;
};

struct ClassProvider {
    const SystemClass* classes = nullptr;
    size_t count = 0;
    // Makes the provider's empty state; called on first use after start and after every Reset.
    std::unique_ptr<ProviderState> (*makeState)() = nullptr;
};

// Installs the provider (null removes it). The controls install theirs when their library loads.
void SetClassProvider(const ClassProvider* provider);

// Registers the named class from the window manager's own table or the provider's, unless it is
// registered already; false when neither table has it.
bool RegisterSystemClass(LPCSTR name);

// The provider's state, made on first use; null without a provider.
ProviderState* CurrentProviderState();

// The pump of a class's own modal loop (a dialog box), which holds a runmode::ModalLoop while it
// runs: waits for and takes the next message; false when WM_QUIT was taken (it has been posted
// again, so the enclosing loop sees it too) or a close request is pending (runmode::ClosePending).
bool ModalGetMessage(MSG* msg);

} // namespace user
