// CPlanetLabels: the label locator, the form of the LOCATOR floating window. A drop-down list of the
// label types of the pane-0 globe's keyword index ("All" for the "**" catalog entry), a virtual list
// of the labels of the chosen type, a search field that selects as the user types, and OK or a
// double click that flies the globe to the selected label.
#pragma once

#include "kwdindex/keyword_index.h"
#include "panes/label_types.h"
#include "panes/lazy_list.h"
#include "platform/gdi_guards.h"
#include "platform/mfc/controls.h"
#include "platform/mfc/formview.h"

#include <vector>

class CPlanetLabels : public CFormView {
    DECLARE_DYNCREATE(CPlanetLabels)
public:
    enum { IDD = 134 };
    static constexpr int kIdSeparator = 1000;
    static constexpr int kIdSearch = 1002;
    static constexpr int kIdList = 1003;
    static constexpr int kIdTypes = 1005;
    static constexpr int kIdOk = 1006;
    static constexpr int kIdLegend = 1008;

    CPlanetLabels();
    ~CPlanetLabels() override;

    // Rebuilds the window for the globe in pane 0; FALSE without one.
    BOOL Reload();
    BOOL ReadLabelTypes(const char* fileName);
    void SetLegendBitmap(const char* fileName);
    void ShowLegend();
    void SetColors(COLORREF background, COLORREF list, COLORREF edit);

    CLList& LabelList() { return labelList_; }
    CComboBox& TypeList() { return typeList_; }
    const std::vector<LabelTypeName>& LabelTypes() const { return labelTypes_; }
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
    afx_msg void OnTypeChange();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void RebuildBrushes();
    void DeleteBrushes();
    void ReplaceListBox();
    void OpenType(int k);

    CStatic legend_;
    CStatic separator_;
    CComboBox typeList_;
    CLList labelList_;
    KWDIndexQuery catalogQuery_;
    KWDIndexQuery labelQuery_;
    std::vector<LabelTypeName> labelTypes_;
    gdi::OwnedBrush editBrush_;
    gdi::OwnedBrush listBrush_;
    gdi::OwnedBrush backgroundBrush_;
    gdi::OwnedFont listFont_;
    int narrowWidth_ = 0;
    bool measured_ = false;
    int currentType_ = 0;
};

// Registers the locator windows' dialog templates (134 and 143); safe to call again.
void RegisterLocatorTemplates();
