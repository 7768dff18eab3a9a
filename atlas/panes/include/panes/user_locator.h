// CULocator: the user-label locator, the form of the USERLOCATOR floating window. A sorted list of
// the labels the user put on the pane-0 globe (its first user volume), a search field that selects
// as the user types, and OK (or a double click) to turn the globe to a label, Edit to change it in
// the Add User Label dialog and Delete to remove it.
#pragma once

#include "platform/gdi_guards.h"
#include "platform/mfc/controls.h"
#include "platform/mfc/formview.h"

class C3dView;
struct LabelVolume;

// Empties the sorted list box and fills it with the names of the volume's labels (none without a
// volume), each entry's item data the label's number; the names go in already in the list's order.
void FillUserLabelList(CListBox& list, LabelVolume* volume);

class CULocator : public CFormView {
    DECLARE_DYNCREATE(CULocator)
public:
    enum { IDD = 143 };
    static constexpr int kIdSeparator = 1000;
    static constexpr int kIdSearch = 1002;
    static constexpr int kIdList = 1003;
    static constexpr int kIdOk = 1006;
    static constexpr int kIdDelete = 1014;
    static constexpr int kIdEdit = 1015;

    CULocator();
    ~CULocator() override;

    // The globe view whose labels are listed (not owned); the frame sets it before each reload.
    void SetGlobe(C3dView* view) { globe = view; }
    void SetColors(COLORREF background, COLORREF list, COLORREF edit);
    // Rebuilds the window for the bound globe view: empty search, the list refilled, no selection.
    BOOL Reload();
    // The list becomes the names of the labels of USER1; empty without a globe view or USER1.
    void FillList();
    // OK, Delete and Edit are enabled while the list has a selection.
    void UpdateButtons();
    // Refills the list and selects again the entry of the name that was selected.
    void RefreshKeepSelection();
    // Entries in the list.
    int GetCount() const { return labelList.m_hWnd ? labelList.GetCount() : 0; }

    C3dView* globe = nullptr;
    CListBox labelList;
    CString searchText;
    COLORREF backgroundColour = RGB(0, 231, 231);
    COLORREF listColour = RGB(231, 0, 231);
    COLORREF editColour = RGB(231, 231, 0);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnSearchChange();
    afx_msg void OnListSelChange();
    afx_msg void OnGoToLabel();
    // Escape: the floating window that holds the locator is hidden, as by its close box.
    afx_msg void OnCancel();
    afx_msg void OnEditLabel();
    afx_msg void OnDeleteLabel();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
    DECLARE_MESSAGE_MAP()

private:
    // The label number of the selected entry, or 0 without a globe view, USER1 or a selection.
    int SelectedLabel() const;
    void DeleteBrushes();

    CStatic separator_;
    gdi::OwnedBrush editBrush_;
    gdi::OwnedBrush listBrush_;
    gdi::OwnedBrush backgroundBrush_;
    bool sized_ = false;
};
