// What the globe view draws with: the globe library's model, window surface, gazetteer, style
// volumes and animation list, each in its owning wrapper, with the row extents and the shade block.
//
// The view makes and replaces the handles; the scene frees them. `Release` drops what a globe and
// a window brought (the teardown of the view); the animation list, made once per view, goes with
// the scene.
#pragma once

#include "globeview/library_handles.h"
#include "zeq/camera.h"

#include <vector>

class GlobeScene {
public:
    GlobeScene();
    GlobeScene(const GlobeScene&) = delete;
    GlobeScene& operator=(const GlobeScene&) = delete;

    // The shade tables from the light, and the view's animation list.
    void Start(const Vec3& light);
    // A window surface and row extents for a client size (both positive): 2 pixels larger.
    void MakeSurface(int cx, int cy);
    // Frees the surface, the row extents, the model, the gazetteer and the style volumes.
    void Release();
    // The shade block lit from `light`.
    void LightShade(const Vec3& light);

    globeview::ModelHandle model;
    globeview::SurfaceHandle surface;
    std::vector<RowExtents> rowExtents;
    BOOL shadowOn = FALSE;
    ShadeParams shade{};
    globeview::LabelVolumeHandle gazetteer;
    globeview::FontStyleVolumeHandle fontStyles;
    globeview::IconVolumeHandle icons;
    globeview::FillingVolumeHandle fillings;
    globeview::LineStyleVolumeHandle lineStyles;
    globeview::AnimationListHandle animationList;
};
