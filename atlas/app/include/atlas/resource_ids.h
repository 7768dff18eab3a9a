// Resource ids of the atlas program (its command ids are in globeview/command_ids.h).
#pragma once

#include "globeview/command_ids.h"
#include "platform/windef.h"

constexpr UINT IDR_MAINFRAME = 128; // menu, accelerators, icon and title of the main frame
constexpr UINT IDD_ADD_BOOKMARK = 135;
constexpr UINT IDD_DELETE_BOOKMARK = 136;

// Strings.
constexpr UINT IDS_UNKNOWN_ERROR = 57638; // "Unknown error 0x%08x (%d)"

// Controls of the bookmark dialogs.
constexpr int IDC_BOOKMARK_TITLE = 1018;
constexpr int IDC_BOOKMARK_DELETE = 1019;
constexpr int IDC_BOOKMARK_LIST = 1020;
