// The centre cross.
#include "globeview/map_cross.h"

void CMapCross::Draw(HDC dc, int x, int y) const
{
    if (!dc)
        return;
    HPEN pen = CreatePen(PS_SOLID, penWidth, colour);
    HGDIOBJ previous = SelectObject(dc, pen);
    MoveToEx(dc, x - armWidth / 2, y, nullptr);
    LineTo(dc, x + armWidth / 2, y);
    MoveToEx(dc, x, y - armHeight / 2, nullptr);
    LineTo(dc, x, y + armHeight / 2);
    // The old pen is selected back before DeleteObject, because a pen still selected into a device
    // context must not be deleted.
    SelectObject(dc, previous);
    DeleteObject(pen);
}
