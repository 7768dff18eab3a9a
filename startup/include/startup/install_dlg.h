// The prerequisite dialog of the start-up program: the browser and DirectX notice.
#pragma once

#include "platform/vcl/checkbox.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"

namespace startup {

// Where the notice sends users for the browser; one address, so it can be changed in one place.
inline constexpr const char* kBrowserDownloadAddress = "https://www.example.com/browser/";

// Quit answers mrOk (1), Continue mrCancel (2) and has the focus; the close box is Continue.
class TInstallDirectX6Dlg : public TForm {
public:
    explicit TInstallDirectX6Dlg(TComponent* owner);

    TLabel* Label1;
    TButton* Button1;
    TButton* Button2;
    TCheckBox* InstalledBox;
};

} // namespace startup
