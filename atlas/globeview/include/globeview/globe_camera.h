// The globe view's camera: where the eye is, where it looks, which way is up, and how far the
// globe is turned about its polar axis; with the light that may follow the screen.
//
// Metres and radians. The eye is (radius + camDistance) * camPosition; viewDir points from the
// viewed target towards the eye. Operations that would leave a non-finite or degenerate camera
// are ignored, so every frame can be drawn from what is stored.
#pragma once

#include "zeq/camera.h"

class GlobeCamera {
public:
    static constexpr double kDefaultLatitudeMargin = 0.03490658503988659; // 2 degrees
    // SetPosition keeps the latitude this far from the poles, so north stays defined.
    static constexpr double kPoleMargin = 0.0001 * 0.017453292519943295;

    Vec3 camPosition{1, 0, 0};
    Vec3 viewDir{1, 0, 0};
    Vec3 up{0, 0, 1};
    double camDistance = 20000000;
    double radius = 6340000;
    double rotation = 0;
    Vec3 light{0, 0, 0};

    bool freeMotion = true;
    bool lightFollowsScreen = true;
    bool orbiting = false;
    bool fragmentOn = false;
    Vec3 fragmentCentre{0, 0, 0};
    double fragmentWidth = 0;
    double fragmentHeight = 0;
    double latitudeMargin = kDefaultLatitudeMargin;
    double distMin = 1200000;
    double distMax = 40000000;
    double projDistance = 0.05;
    double screenSpan = 0.035;
    int lightElevation = 35;     // hundredths of pi
    double lightAzimuth = 129.0; // degrees

    // The view's smaller client side and the screen height, for keeping the globe in view.
    int clientMin = 0;
    int screenHeight = 768;

    // Ignored unless finite and above 0; no clamp.
    void SetDistance(double metres);
    // Above (lat, lon) in the globe's own frame, looking at the centre. Non-finite values are
    // ignored; the latitude is kept kPoleMargin inside the poles.
    void SetPosition(double lat, double lon);
    // Wrapped into 0 to 2 pi; a non-finite value is ignored.
    void SetRotation(double radians);
    void GetCamera(Vec3* eye, Vec3* look, Vec3* upOut) const;
    // From an eye point, a look and an up vector. Ignored (false) for non-finite components, a zero
    // eye, look or up vector, or up parallel to look. An eye inside the globe gets radius * 0.1.
    bool SetCamera(const Vec3& eye, const Vec3& look, const Vec3& upVector);
    double GetLatDegrees() const;
    double GetLonDegrees() const; // 0 up to 360

    void ComputeLightDirection();
    void UpdateUpVector();
    void RotateAboutAxis(bool turnOnly, const Vec3& axis, double angle);
    void RotateLonLat(double dLon, double dLat);
    Vec3 ScreenDirectionAxis(int a, int b) const;
    void ClampViewToGlobe();
    void ClampToFragment();

    // Zoom slider, 0 (distMax) to 1000 (distMin) on a logarithmic scale.
    int GetSliderPos() const;
    double SliderDistance(int position) const;

    // Every stored number finite and the frame vectors usable.
    bool IsDrawable() const;
    Vec3 Eye() const;

private:
    struct LightCoordinates {
        double q, r, d;
        bool valid;
    };
    LightCoordinates TakeLight() const;
    void RebuildLight(const LightCoordinates& coordinates);
};

// The latitude and longitude (radians, longitude above -pi up to pi) of the unit globe under a client
// pixel, through `inverse`, the map from clip coordinates to the unit globe's own frame. False beside
// the globe or for a non-finite result; the outputs then stay untouched.
bool PickUnitGlobe(const double* inverse, int clientWidth, int clientHeight, int x, int y, bool perspective,
                   double* lon, double* lat);
