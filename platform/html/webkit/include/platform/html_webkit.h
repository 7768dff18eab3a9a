// The Qt WebKit backend of the HTML host.
#pragma once

#include "platform/html_host.h"

#include <cstddef>

class QWebPage;

namespace html::webkit {

// Registers the backend with the host factory (HostKind::WebKit and Default). Call after the Qt
// display backend has started (user::qt::Start); sets LC_NUMERIC back to "C", which Qt changes.
// Programs that should not link Qt WebKit load the library instead (html::LoadWebKitHost).
void Install();

// The page behind a WebKit host (null for another backend), made if the host had none yet: for
// tests and benchmarks.
QWebPage* PageOf(HtmlHost* host);
// Whether a WebKit host has made its page: a host makes it when its first load starts (or when
// something needs the page), so one whose loads are held has none yet. For tests.
bool HasPage(HtmlHost* host);

// The largest file the loader serves.
inline constexpr size_t kMaxFileBytes = 64u << 20;

} // namespace html::webkit

// Install() under the name html::LoadWebKitHost looks up in the loaded library.
extern "C" void AtlasHtmlWebKitInstall();
