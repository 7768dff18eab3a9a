// The HTML host demo: a frame window with an HTML view whose page calls window.external and shows
// the answer, whose "_GO_" links the program catches and re-navigates, and whose page function
// the program calls once the page is complete.
#pragma once

#include "platform/html_host.h"

#include <string>
#include <vector>

namespace htmldemo {

struct Demo;

// Writes the demo's pages into `folder` (a native folder that exists) and opens the frame at
// (x, y, width, height) with the view showing the first page. Null when something failed.
Demo* Create(const std::string& folder, int x, int y, int width, int height);
void Destroy(Demo* demo);

HWND Frame(Demo* demo);
html::HtmlHost* Host(Demo* demo);
// Program-form URLs before-navigate saw, and the links the demo caught.
const std::vector<std::string>& SeenUrls(Demo* demo);
const std::vector<std::string>& CaughtLinks(Demo* demo);
// The number the program handed to the page's ShowNumber once the first page completed.
inline constexpr double kNumberForPage = 42.5;

} // namespace htmldemo
