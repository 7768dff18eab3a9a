// The plain globe view host and the installed one.
#include "globeview/globe_view_host.h"

#include "globeview/globe_preferences.h"
#include "globeview/globe_project.h"
#include "platform/mfc/app.h"

namespace {

GlobeViewHost& PlainHost()
{
    static GlobeViewHost host;
    return host;
}

GlobeViewHost* installed = nullptr;

} // namespace

std::string GlobeViewHost::ResolvePath(const std::string& name) { return name; }

std::string GlobeViewHost::MakeSavePath(const std::string& name)
{
    std::string last = LastPathElement(name);
    return last.empty() ? std::string() : GlobePreferences::Instance().saveFolder + last;
}

void GlobeViewHost::ShowMessage(const std::string& text) { AfxMessageBox(text.c_str(), MB_OK); }

GlobeViewHost& GetGlobeViewHost() { return installed ? *installed : PlainHost(); }

void SetGlobeViewHost(GlobeViewHost* host) { installed = host; }
