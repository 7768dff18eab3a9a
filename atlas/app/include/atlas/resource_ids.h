// Resource and command ids of the atlas program.
#pragma once

#include "platform/windef.h"

constexpr UINT IDR_MAINFRAME = 128; // menu, accelerators, icon and title of the main frame
constexpr UINT IDD_ADD_BOOKMARK = 135;
constexpr UINT IDD_DELETE_BOOKMARK = 136;

// Commands of the frame (the framework's own ids come from platform/mfc).
constexpr UINT ID_VIEW_GLOBE_CONTROL = 32774;
constexpr UINT ID_VIEW_LOCATOR = 32775;
constexpr UINT ID_SHOW_INFO = 32776;
constexpr UINT ID_ADD_BOOKMARK = 32783;
constexpr UINT ID_DELETE_BOOKMARK = 32784;
constexpr UINT ID_VIEW_MEASURE_TOOL = 32786;
constexpr UINT ID_ADD_USER_LABEL = 32787;
constexpr UINT ID_VIEW_USER_LABELS = 32788;
constexpr UINT ID_HOME_PAGE = 33301;
constexpr UINT ID_BOOKMARK_FIRST = 3584;
constexpr UINT ID_BOOKMARK_LAST = 4095;
constexpr UINT ID_INDICATOR_COORDS = 63115;

// Strings.
constexpr UINT IDS_UNKNOWN_ERROR = 57638; // "Unknown error 0x%08x (%d)"

// Controls of the bookmark dialogs.
constexpr int IDC_BOOKMARK_TITLE = 1018;
constexpr int IDC_BOOKMARK_DELETE = 1019;
constexpr int IDC_BOOKMARK_LIST = 1020;
