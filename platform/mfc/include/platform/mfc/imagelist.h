// CImageList: a list of equally sized pictures with a transparent colour, over the window
// manager's image lists.
#pragma once

#include "platform/mfc/gdi.h"

class CImageList : public CObject {
    DECLARE_DYNAMIC(CImageList)
public:
    CImageList() = default;
    ~CImageList() override;
    HIMAGELIST m_hImageList = nullptr;
    operator HIMAGELIST() const { return m_hImageList; }

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL DeleteImageList();
    int GetImageCount() const;
    // Adds the bitmap (cut into images of the list's width); `mask` pixels become transparent.
    // The index of the first image added, or -1.
    int Add(CBitmap* bitmap, COLORREF mask);
    BOOL Draw(CDC* dc, int index, POINT at, UINT style);
};
