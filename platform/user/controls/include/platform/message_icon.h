// The pictures of the message box icons, for other dialogs that show the same icons.
#pragma once

#include "platform/windef.h"
#include "platform/wingdi.h"

// The 32 x 32 picture of a message box icon (MB_ICONHAND, MB_ICONEXCLAMATION, MB_ICONASTERISK or
// MB_ICONQUESTION in `type`) on the button-face colour; null when `type` names none. The caller
// deletes it.
HBITMAP CreateMessageIconBitmap(UINT type);
