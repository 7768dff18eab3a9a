// The application framework: everything a program built on it includes.
#pragma once

#include "platform/mfc/app.h"
#include "platform/mfc/cmdtarget.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/doc.h"
#include "platform/mfc/exception.h"
#include "platform/mfc/frame.h"
#include "platform/mfc/gdi.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/object.h"
#include "platform/mfc/resources.h"
#include "platform/mfc/statusbar.h"
#include "platform/mfc/string.h"
#include "platform/mfc/types.h"
#include "platform/mfc/view.h"
#include "platform/mfc/wnd.h"
