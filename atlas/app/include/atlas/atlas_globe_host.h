// What the atlas program gives the globe view: its data paths, the layout's scale settings, the
// main frame's status bar and windows, and message boxes owned by the main window.
#pragma once

#include "globeview/globe_view_host.h"

class CCtrlPaletteView;
class CMainFrame;

class AtlasGlobeHost : public GlobeViewHost {
public:
    std::string ResolvePath(const std::string& name) override;
    std::string MakeSavePath(const std::string& name) override;
    bool DecimalCoordinates() override;
    std::string ResolveHtmlPath(const std::string& name) override;
    std::string ResolveDataFilePath(const std::string& name) override;
    void NavigateInfoWindow(const std::string& url) override;
    void WriteInfoWindowHtml(const std::string& html) override;
    void ShowLabelInfo(const PickedLabel& label) override;
    bool DistanceInMiles() override;
    COLORREF ScaleColour() override;
    IDispatch* GetMeasurePageFunction(const char* name) override;
    bool MoreInfoVisible() override;
    void SelectAllInMoreInfo() override;
    void PrintMoreInfo() override;
    void CopyMoreInfo() override;
    void RefreshLocators() override;
    void RefreshUserLocator() override;

private:
    // The running program's main frame, or null (before it is made, after it is gone).
    static CMainFrame* Frame();
};

// The HTML view shown in the floating window of that layout name, when the main frame has that
// window and it is visible; null otherwise (no such window, hidden, or holding another kind of view).
CCtrlPaletteView* FindVisibleHtmlWindow(const std::string& name);
