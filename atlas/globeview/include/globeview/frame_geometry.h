// The matrices of one globe frame: the renderer's view block, the label and graticule matrices and
// the projection window, from the camera and the client size.
#pragma once

#include "globeview/globe_camera.h"
#include "vornik/vornik.h"

struct FrameGeometry {
    static constexpr double kNearDepth = -300;
    static constexpr double kFarDepth = -200000000;

    double winW = 0, winH = 0;
    Vec3 eye{0, 0, 0};
    // First half: model to clip. Second half: clip to the unit globe in its own (unturned) frame.
    ViewTransform viewBlock{};
    double nearValue = 0;
    double modelView[16] = {}; // includes the globe's turn, so labels and grid stay on the texture
    double projection[16] = {};
    double viewport[4] = {};
};

// `w`, `h`: client size; `screenHeight`: the system's screen height in pixels.
FrameGeometry BuildFrameGeometry(const GlobeCamera& camera, int w, int h, int screenHeight, bool perspective);

// Near value of a frame for a projection distance.
double FrameNearValue(double projDistance);
