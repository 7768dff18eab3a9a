// The prerequisite dialog's controls, texts and layout.
#include "startup/install_dlg.h"

namespace startup {

// A fixed 432 x 240 dialog centred on the screen, built in code rather than loaded from a
// resource.
TInstallDirectX6Dlg::TInstallDirectX6Dlg(TComponent* owner) : TForm(owner)
{
    SetBorderStyle(bsDialog);
    SetCaption("Installation DirectX, IE5?");
    SetClientSize(432, 240);
    Font.SetName("Arial");
    Font.SetHeight(13);
    SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(), Height());

    Label1 = new TLabel(this);
    Label1->SetParent(this);
    Label1->SetBounds(24, 32, 377, 113);
    Label1->WordWrap = true;
    Label1->Layout = TLabel::tlCenter;
    // The address comes from kBrowserDownloadAddress, so the text follows that constant.
    Label1->Caption = std::string("Mappelon requires Internet Explorer 4 or above.\n") +
                      "If this component is not present on your PC (very unlikely), please visit " +
                      kBrowserDownloadAddress + ", where you may download this product. \n" +
                      "Please see 'readme' file on the CD for more details.";

    // Created in tab order, so the focused button comes first.
    Button2 = new TButton(this);
    Button2->SetCaption("Continue");
    // FormShow of the start-up form ends the application on mrOk, so Continue gives mrCancel and
    // lets the start go on.
    Button2->ModalResult = mrCancel;
    Button2->SetBounds(304, 176, 97, 28);
    Button2->SetParent(this);

    Button1 = new TButton(this);
    Button1->SetCaption("Quit");
    Button1->ModalResult = mrOk;
    Button1->SetBounds(192, 176, 97, 28);
    Button1->SetParent(this);

    // FormShow writes this box's state to both the IE5 and DIRECTX6 entries, whichever button is
    // pressed.
    InstalledBox = new TCheckBox(this);
    InstalledBox->Caption = "Don't ask me again";
    InstalledBox->Alignment = taLeftJustify;
    // Put third, after the two buttons.
    InstalledBox->TabOrder = 2;
    InstalledBox->SetBounds(264, 216, 137, 17);
    InstalledBox->SetParent(this);

    // With the focus on Continue, pressing Enter goes on with the start instead of quitting.
    ActiveControl = Button2;
}

} // namespace startup
