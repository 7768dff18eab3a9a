// Plain stand-ins for the views the layout arranges: the globe view and the user locator. They
// draw nothing and keep only the state the main frame reads and sets, under the names and
// operations the frame uses; the real views replace them.
#pragma once

#include "panes/ctrl_palette_view.h"
#include "panes/planet_labels.h"
#include "platform/mfc/view.h"
#include "zeq/camera.h"

#include <functional>
#include <string>
#include <vector>

class C3dView : public CView {
    DECLARE_DYNCREATE(C3dView)
public:
    int globeNumber = -1;
    std::string statusText;
    BOOL addUserLabelMode = FALSE;
    bool crossOn = false;
    bool crossOneShot = false;
    BOOL measuring = FALSE;
    double radius = 6340000.0;
    double camDistance = 20000000.0;
    Vec3 camPosition{1, 0, 0};
    Vec3 viewDir{1, 0, 0};
    Vec3 up{0, 0, 1};
    double rotation = 0.0;
    int userLabelCount = -1;

    void OnDraw(CDC* dc) override;
    void StartMeasureTool() { measuring = TRUE; }
    void StopMeasureTool() { measuring = FALSE; }
    void ShowCross(BOOL on, BOOL oneShot)
    {
        crossOn = on != 0;
        crossOneShot = oneShot != 0;
    }
    void ToggleAddUserLabelMode() { addUserLabelMode = !addUserLabelMode; }
    int GetUserLabelCount() const { return userLabelCount; }
    void GetCamera(Vec3* eye, Vec3* look, Vec3* upOut) const;
    double GetRotation() const { return rotation; }
    // The status bar's position text for a client point: latitude, two blanks, longitude.
    std::string FormatCursorPosition(int x, int y, BOOL decimal) const;
};

class CULocator : public CView {
    DECLARE_DYNCREATE(CULocator)
public:
    void OnDraw(CDC* dc) override;
    void SetGlobe(C3dView* view) { globe = view; }
    void Reload();
    int GetCount() const { return count; }
    void SetColors(COLORREF background, COLORREF list, COLORREF edit);
    C3dView* globe = nullptr;
    int reloads = 0;
    int count = 0;
    COLORREF colours[3] = {};
};
