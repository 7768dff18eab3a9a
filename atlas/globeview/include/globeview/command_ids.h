// The atlas's command ids, named once: the globe view's, which pages also send by number, and the
// main frame's.
#pragma once

#include "platform/windef.h"

enum AtlasCommandId : UINT {
    // The globe view's commands (menus, the globe control page, pages' URL commands and window.external).
    ID_GLOBE_LABELS = 32771,
    ID_GLOBE_SHADOW = 32772,
    ID_GLOBE_GRID = 32773,
    ID_GLOBE_LAYERSET_FIRST = 32777,
    ID_GLOBE_LAYERSET_LAST = 32782,
    ID_GLOBE_MOVE_LEFT = 63101,
    ID_GLOBE_MOVE_RIGHT = 63102,
    ID_GLOBE_ROTATE_LEFT = 63103,
    ID_GLOBE_ROTATE_RIGHT = 63104,
    ID_GLOBE_ROTATE_UP = 63105,
    ID_GLOBE_ROTATE_DOWN = 63106,
    ID_GLOBE_ROTATE_STOP = 63107,
    ID_GLOBE_ORBITAL = 63109,
    ID_GLOBE_FULL_SCREEN = 63110,
    ID_GLOBE_CENTER = 63112,
    ID_GLOBE_ZOOM_IN = 63113,
    ID_GLOBE_ZOOM_OUT = 63114,
    ID_GLOBE_MOVE_UP = 63701,
    ID_GLOBE_MOVE_DOWN = 63702,
    ID_GLOBE_EDIT_SELECT_ALL = 57642,

    // The main frame's commands (the framework's own ids come from platform/mfc).
    ID_VIEW_GLOBE_CONTROL = 32774,
    ID_VIEW_LOCATOR = 32775,
    ID_SHOW_INFO = 32776,
    ID_ADD_BOOKMARK = 32783,
    ID_DELETE_BOOKMARK = 32784,
    ID_VIEW_MEASURE_TOOL = 32786,
    ID_ADD_USER_LABEL = 32787,
    ID_VIEW_USER_LABELS = 32788,
    ID_HOME_PAGE = 33301,
    ID_BOOKMARK_FIRST = 3584,
    ID_BOOKMARK_LAST = 4095,
    ID_INDICATOR_COORDS = 63115,
};
