// The views the layout arranges beside the globe view and the HTML panes, for the files that knew
// them from here.
#pragma once

#include "globeview/c3d_view.h"
#include "panes/ctrl_palette_view.h"
#include "panes/planet_labels.h"
#include "panes/user_locator.h"
