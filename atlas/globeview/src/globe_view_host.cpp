// The plain globe view host and the installed one, both kept in the layer's context.
#include "globeview/globe_view_host.h"

#include "globeview/globe_project.h"
#include "globeview/globe_view_context.h"
#include "platform/mfc/app.h"

// The plain host hands every name back unchanged; no folder is added to it.
std::string GlobeViewHost::ResolvePath(const std::string& name) { return name; }

std::string GlobeViewHost::MakeSavePath(const std::string& name)
{
    // Only the last path element is kept, so a name whose last element is empty gives an empty
    // path rather than the bare save folder.
    std::string last = LastPathElement(name);
    return last.empty() ? std::string() : TheGlobeViewContext().plainHostSaveFolder + last;
}

void GlobeViewHost::ShowMessage(const std::string& text) { AfxMessageBox(text.c_str(), MB_OK); }

GlobeViewHost& GetGlobeViewHost()
{
    GlobeViewContext& context = TheGlobeViewContext();
    // Falls back to the plain host whenever none is installed, so SetGlobeViewHost(nullptr) brings
    // the plain host back.
    return context.installedHost ? *context.installedHost : context.plainHost;
}

// The context keeps just the pointer, so an installed host must stay alive while it is installed.
void SetGlobeViewHost(GlobeViewHost* host) { TheGlobeViewContext().installedHost = host; }
