// Image lists.
#include "platform/mfc/imagelist.h"

IMPLEMENT_DYNAMIC(CImageList, CObject)

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    // Create refuses to run when a list already exists, so an existing list is never replaced or
    // leaked; call DeleteImageList first to rebuild it.
    if (m_hImageList)
        return FALSE;
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    BOOL ok = ImageList_Destroy(m_hImageList);
    // The handle is cleared even when ImageList_Destroy fails, so the destructor's later
    // DeleteImageList does not destroy it a second time.
    m_hImageList = nullptr;
    return ok;
}

int CImageList::GetImageCount() const { return m_hImageList ? ImageList_GetImageCount(m_hImageList) : 0; }

int CImageList::Add(CBitmap* bitmap, COLORREF mask)
{
    if (!m_hImageList || !bitmap)
        return -1;
    // Pixels of the mask colour become transparent; the result is the new image's index, and -1
    // also means failure.
    return ImageList_AddMasked(m_hImageList, static_cast<HBITMAP>(bitmap->m_hObject), mask);
}

BOOL CImageList::Draw(CDC* dc, int index, POINT at, UINT style)
{
    if (!m_hImageList || !dc)
        return FALSE;
    return ImageList_Draw(m_hImageList, index, dc->m_hDC, at.x, at.y, style);
}
