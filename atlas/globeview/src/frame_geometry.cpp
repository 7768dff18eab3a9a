// The matrices of one globe frame.
#include "globeview/frame_geometry.h"

#include "globeview/matrix4.h"

FrameGeometry BuildFrameGeometry(const GlobeCamera& camera, int w, int h, int screenHeight, bool perspective)
{
    FrameGeometry g;
    // A zero or negative screen height is treated as 1.
    double screen = screenHeight > 0 ? screenHeight : 1;
    // k turns pixels into view-window units; in orthographic mode it also grows with camDistance /
    // projDistance. With screenSpan 2 over 1000 pixels in perspective, an 800-pixel-wide client is
    // 1.6 wide.
    double k = perspective ? camera.screenSpan / screen
                           : camera.camDistance / camera.projDistance * camera.screenSpan / screen;
    g.winW = w * k;
    g.winH = h * k;

    double model[12];
    Mat34Identity(model);
    Mat34Scale(model, camera.radius);
    Mat34RotateZ(model, camera.rotation);
    g.eye = camera.Eye();

    double cameraBlock[12];
    double inverse[12];
    BuildViewTransformCentered(cameraBlock, inverse, &g.eye, &camera.viewDir, &camera.up, g.winW, g.winH,
                               camera.projDistance, FrameGeometry::kNearDepth, FrameGeometry::kFarDepth,
                               perspective ? 1 : 0);
    // The view block draws the globe scaled to radius and turned by rotation. Its inverse gets the
    // opposite turn and 1/radius, so it maps back to a globe of radius 1.
    Mat34Multiply(g.viewBlock.m, cameraBlock, model);
    for (int i = 0; i < 12; ++i)
        g.viewBlock.inverse[i] = inverse[i];
    Mat34RotateZ(g.viewBlock.inverse, -camera.rotation);
    Mat34Scale(g.viewBlock.inverse, 1 / camera.radius);
    g.nearValue = FrameNearValue(camera.projDistance);

    double lookAt[16];
    LookAtMatrix4(lookAt, &g.eye, &camera.viewDir, &camera.up, camera.projDistance);
    double turn[16];
    Mat4RotateZ(turn, camera.rotation);
    Mat4Multiply(g.modelView, lookAt, turn);
    ProjectionMatrix4(g.projection, g.winW, g.winH, camera.projDistance, FrameGeometry::kNearDepth,
                      FrameGeometry::kFarDepth, perspective ? 1 : 0);
    g.viewport[0] = 0;
    g.viewport[1] = 0;
    g.viewport[2] = w;
    g.viewport[3] = h;
    return g;
}

double FrameNearValue(double projDistance) { return -150 * (projDistance + 300) / (projDistance + 200000000); }
