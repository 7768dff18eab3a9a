// AddULabelDlg: the modal dialog in which the user enters or edits a user label: a name, one of the
// globe's user-label styles, an icon picked from a popup of pictures, and a comment. It only
// collects the values; the caller stores the label.
#pragma once

#include "globeview/add_ulabel_model.h"
#include "globeview/user_label_styles.h"
#include "platform/mfc/controls.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/imagelist.h"

#include <vector>

constexpr UINT IDD_ADD_USER_LABEL = 140;

// Template 140: Name, Style, the owner-drawn icon button, the comment, Cancel and OK; 186 x 170.
DialogTemplate AddUserLabelDialogTemplate();

class AddULabelDlg : public CDialog {
public:
    enum { IDD = IDD_ADD_USER_LABEL };
    static constexpr int kIdComment = 1002;
    static constexpr int kIdName = 1009;
    static constexpr int kIdStyle = 1016;
    static constexpr int kIdIcon = 1018;

    explicit AddULabelDlg(CWnd* parent = nullptr);
    ~AddULabelDlg() override;

    // Replaces the styles with a copy and sets the lowest icon number listed.
    void SetStyles(const std::vector<UserLabelStyle>& list, int firstIconNumber);
    // The icon pictures from iconFile; none when the file or the cell bitmap cannot be had.
    void LoadIconImages();

    // Set by the caller before DoModal and read back after IDOK.
    int styleIndex = 0;
    int isNew = 1;
    std::string iconFile;
    CString name;
    CString comment;
    int iconNumber = 0;
    int firstIcon = 0;
    std::vector<UserLabelStyle> styles;

    // The pictures and the icon number of each; the picture on the button.
    CImageList images;
    std::vector<int> iconNumbers;
    int iconIndex = 0;

    CComboBox styleCombo;
    CButton iconButton;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSelChangeStyle();
    afx_msg void OnIconButton();
    afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    afx_msg void OnSelectIcon(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void DrawIconButton(const DRAWITEMSTRUCT& item);
};
