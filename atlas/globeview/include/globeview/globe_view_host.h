// What the globe view needs from the program around it: path resolution, the layout's scale
// settings, the status bar, the label information pages, the measure tool's page and message boxes.
//
// The main frame installs its host at start-up; until then (and in tests that install none) a
// plain host answers with neutral values.
#pragma once

#include "platform/windef.h"

#include <string>

struct IDispatch;
struct LabelVolume;

// A label found under a click, in pick order: first user volume, second, then the gazetteer
// (number 0 there: no label at that point, the not-found page).
struct PickedLabel {
    enum class Source { User1, User2, Gazetteer };
    Source source = Source::Gazetteer;
    LabelVolume* volume = nullptr;
    int number = 0;
};

class GlobeViewHost {
public:
    virtual ~GlobeViewHost() = default;

    // A data file name to the path it is read from (the atlas's data path resolution).
    virtual std::string ResolvePath(const std::string& name);
    // A user file name moved into the save folder (its last element only); empty when the name
    // leaves no file name. The plain host's folder is the context's plainHostSaveFolder.
    virtual std::string MakeSavePath(const std::string& name);
    // The layout's FORMAT DIST_UNIT is MILE; the layout's scale colour.
    virtual bool DistanceInMiles() { return false; }
    virtual COLORREF ScaleColour() { return 0xFFFFFF; }
    // The layout asks for decimal degrees rather than degrees and minutes.
    virtual bool DecimalCoordinates() { return false; }
    // A template or page name to the file it is read from: plain names are looked up under "HTML\".
    virtual std::string ResolveHtmlPath(const std::string& name) { return ResolvePath("HTML\\" + name); }
    // Where a data file of this name is written: its path when that lies under the hard-disk or CD
    // path, else "" (a page is never written into the current folder).
    virtual std::string ResolveDataFilePath(const std::string& name)
    {
        (void)name;
        return std::string();
    }
    // The INFO window navigated to a page, or shown with the page's text.
    virtual void NavigateInfoWindow(const std::string& url) { (void)url; }
    virtual void WriteInfoWindowHtml(const std::string& html) { (void)html; }
    // Shows the information page of a picked label.
    virtual void ShowLabelInfo(const PickedLabel&) {}
    // The script function `name` of the page in the "MeasureTool" window (visible or not), with a
    // reference for the caller; null when the window, its page or the function is missing.
    virtual IDispatch* GetMeasurePageFunction(const char* name)
    {
        (void)name;
        return nullptr;
    }
    // The "Moreinfo" window is visible and holds an HTML page; select all of that page. A visible
    // window holding any other view counts as none.
    virtual bool MoreInfoVisible() { return false; }
    virtual void SelectAllInMoreInfo() {}
    // Print and Copy go to that page instead of the globe.
    virtual void PrintMoreInfo() {}
    virtual void CopyMoreInfo() {}
    // The locator windows refill after a globe change.
    virtual void RefreshLocators() {}
    // The user-label locator refills after a label was added, keeping its selection.
    virtual void RefreshUserLocator() {}
    // An OK message box owned by the main window.
    virtual void ShowMessage(const std::string& text);
};

// The installed host of the current context (never null). Setting null puts the plain host back.
GlobeViewHost& GetGlobeViewHost();
void SetGlobeViewHost(GlobeViewHost* host);
