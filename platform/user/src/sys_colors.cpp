// System colours (the classic grey scheme) with their brushes, and the fixed system metrics.
#include "frame.h"

#include <algorithm>
#include <cstring>

namespace user {
namespace {

const COLORREF kSysColors[] = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(0, 128, 128),   // COLOR_BACKGROUND
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(192, 192, 192), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(192, 192, 192), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),       // COLOR_3DDKSHADOW
    RGB(223, 223, 223), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
};
static_assert(sizeof(kSysColors) / sizeof(kSysColors[0]) == size_t(kSysColorCount));

// The brushes live for the process, as stock objects do: callers keep them without owning them.
HBRUSH& SysBrush(int index)
{
    static HBRUSH brushes[kSysColorCount] = {};
    return brushes[index];
}

} // namespace

void InitSystemMetrics()
{
    const std::pair<int, int> metrics[] = {
        {SM_CXVSCROLL, kScroll},  {SM_CYHSCROLL, kScroll},  {SM_CYVSCROLL, kScroll},    {SM_CXHSCROLL, kScroll},
        {SM_CYVTHUMB, kScroll},   {SM_CXHTHUMB, kScroll},   {SM_CYCAPTION, kCaption},   {SM_CYSMCAPTION, kSmallCaption},
        {SM_CXBORDER, kBorder},   {SM_CYBORDER, kBorder},   {SM_CXDLGFRAME, kDlgFrame}, {SM_CYDLGFRAME, kDlgFrame},
        {SM_CXFRAME, kSizeFrame}, {SM_CYFRAME, kSizeFrame}, {SM_CXEDGE, kEdge},         {SM_CYEDGE, kEdge},
        {SM_CXICON, 32},          {SM_CYICON, 32},          {SM_CXCURSOR, 32},          {SM_CYCURSOR, 32},
        {SM_CYMENU, 19},          {SM_CXSIZE, kCaption},    {SM_CYSIZE, kCaption},      {SM_CXMIN, 112},
        {SM_CYMIN, 27},           {SM_CXDOUBLECLK, 4},      {SM_CYDOUBLECLK, 4},        {SM_MOUSEWHEELPRESENT, 1},
    };
    for (auto [index, value] : metrics)
        gdi::SetSystemMetric(index, value);
    UpdateScreenMetrics();
}

void UpdateScreenMetrics()
{
    gdi::ScreenSettings screen = gdi::Screen();
    gdi::SetSystemMetric(SM_CXFULLSCREEN, screen.width);
    gdi::SetSystemMetric(SM_CYFULLSCREEN, screen.height - kCaption);
    gdi::SetSystemMetric(SM_CXMAXIMIZED, screen.width);
    gdi::SetSystemMetric(SM_CYMAXIMIZED, screen.height);
}

} // namespace user

using namespace user;

DWORD GetSysColor(int index)
{
    if (index < 0 || index >= kSysColorCount)
        return 0;
    return kSysColors[index];
}

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index >= kSysColorCount)
        return nullptr;
    HBRUSH& b = SysBrush(index);
    LOGBRUSH lb;
    if (!b || GetObject(b, sizeof lb, &lb) == 0) // made, or made again after someone deleted it
        b = CreateSolidBrush(kSysColors[index]);
    return b;
}
