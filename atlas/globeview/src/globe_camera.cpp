// The globe view's camera operations.
#include "globeview/globe_camera.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vec3 Scaled(const Vec3& v, double s) { return {v.x * s, v.y * s, v.z * s}; }

Vec3 Sum(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    Vec3 out;
    Vec3Cross(&out, &a, &b);
    return out;
}

double Dot(const Vec3& a, const Vec3& b) { return Vec3Dot(&a, &b); }

double Length(const Vec3& v) { return Vec3Length(&v); }

// v / |v|, or v itself when its length is 0.
Vec3 Normalised(const Vec3& v)
{
    double length = Length(v);
    return length > 0 ? Scaled(v, 1 / length) : v;
}

Vec3 Transformed(const double* m, Vec3 v)
{
    Mat34TransformVector(m, &v);
    return v;
}

// Two vectors lie along one line (or one of them is zero).
bool Parallel(const Vec3& a, const Vec3& b) { return Length(Cross(a, b)) <= 1e-12 * Length(a) * Length(b); }

double Clamp(double v, double low, double high) { return v < low ? low : v > high ? high : v; }

} // namespace

// Expresses the light in the screen frame (q across, r perpendicular to it, d along the view) so
// that RebuildLight can restore it after the camera moves. The result is invalid when up and
// viewDir are parallel.
GlobeCamera::LightCoordinates GlobeCamera::TakeLight() const
{
    Vec3 qRaw = Cross(up, viewDir);
    Vec3 q = Normalised(qRaw);
    Vec3 r = Normalised(Cross(viewDir, q));
    Vec3 d = Normalised(viewDir);
    bool valid = Length(qRaw) > 0 && Length(d) > 0 && Finite(q) && Finite(r);
    return {Dot(light, q), Dot(light, r), Dot(light, d), valid};
}

// Skips an invalid capture or a degenerate new frame, and stores only a finite result.
void GlobeCamera::RebuildLight(const LightCoordinates& c)
{
    if (!c.valid)
        return;
    Vec3 qRaw = Cross(up, viewDir);
    if (Length(qRaw) == 0)
        return;
    Vec3 q = Normalised(qRaw);
    Vec3 r = Normalised(Cross(viewDir, q));
    Vec3 d = Normalised(viewDir);
    Vec3 rebuilt = Sum(Sum(Scaled(r, c.r), Scaled(q, c.q)), Scaled(d, c.d));
    if (Finite(rebuilt))
        light = rebuilt;
}

void GlobeCamera::SetDistance(double metres)
{
    // No clamp to distMin and distMax here; non-finite or non-positive values are ignored.
    if (std::isfinite(metres) && metres > 0)
        camDistance = metres;
}

void GlobeCamera::SetPosition(double lat, double lon)
{
    if (!std::isfinite(lat) || !std::isfinite(lon))
        return;
    lat = Clamp(lat, -(kPi / 2 - kPoleMargin), kPi / 2 - kPoleMargin);
    LightCoordinates saved{};
    // The light is captured before the move and rebuilt only after the fragment clamp, so it
    // matches the final frame.
    if (lightFollowsScreen)
        saved = TakeLight();
    // Longitude is offset by the globe's rotation. Latitude 0 and longitude 0 with rotation 0 give
    // (1,0,0).
    double turned = lon + rotation;
    camPosition = {std::cos(lat) * std::cos(turned), std::cos(lat) * std::sin(turned), std::sin(lat)};
    viewDir = camPosition;
    if (!freeMotion || Parallel(up, viewDir))
        UpdateUpVector();
    if (fragmentOn)
        ClampToFragment();
    if (lightFollowsScreen)
        RebuildLight(saved);
}

void GlobeCamera::SetRotation(double radians)
{
    if (!std::isfinite(radians))
        return;
    // Wraps into [0, 2π); -1 becomes about 5.283.
    rotation = radians - std::floor(radians / kTwoPi) * kTwoPi;
}

void GlobeCamera::GetCamera(Vec3* eye, Vec3* look, Vec3* upOut) const
{
    *eye = Eye();
    *look = viewDir;
    *upOut = up;
}

// camDistance is the height above the surface, so the unit position is scaled by radius plus
// distance.
Vec3 GlobeCamera::Eye() const { return Scaled(camPosition, radius + camDistance); }

bool GlobeCamera::SetCamera(const Vec3& eye, const Vec3& look, const Vec3& upVector)
{
    if (!Finite(eye) || !Finite(look) || !Finite(upVector))
        return false;
    double e = Length(eye);
    if (e == 0 || Length(look) == 0 || Length(upVector) == 0 || Parallel(upVector, look))
        return false;
    LightCoordinates saved{};
    if (lightFollowsScreen)
        saved = TakeLight();
    // An eye inside the globe gets a distance of 0.1 radius. With radius 1, an eye at length 3
    // gives camDistance 2.
    camDistance = e > radius ? e - radius : radius * 0.1;
    camPosition = Scaled(eye, 1 / e);
    viewDir = Normalised(look);
    up = Normalised(upVector);
    if (lightFollowsScreen)
        RebuildLight(saved);
    return true;
}

double GlobeCamera::GetLatDegrees() const { return std::asin(camPosition.z / Length(camPosition)) * 57.29577951308232; }

double GlobeCamera::GetLonDegrees() const
{
    Vec3 p = Normalised(camPosition);
    // Removing the rotation gives longitude on the globe, wrapped into [0, 360) degrees.
    double lon = std::atan2(p.y, p.x) - rotation;
    lon -= std::floor(lon / kTwoPi) * kTwoPi;
    return lon * 57.29577951308232;
}

void GlobeCamera::ComputeLightDirection()
{
    double t = lightElevation * 0.031415926535897934;
    double p = lightAzimuth * 0.017453292519943295;
    Vec3 q = Normalised(Cross(up, viewDir));
    Vec3 r = Normalised(Cross(viewDir, q));
    Vec3 d = Normalised(viewDir);
    // With elevation 0 the light points along -viewDir; elevation tilts it away from that, and
    // azimuth picks the direction of the tilt in the screen frame.
    light =
        Sum(Sum(Scaled(r, std::sin(t) * std::cos(p)), Scaled(q, -std::sin(t) * std::sin(p))), Scaled(d, -std::cos(t)));
}

void GlobeCamera::UpdateUpVector()
{
    Vec3 z{0, 0, 1};
    // (position × z) × position is the part of the z axis perpendicular to the position. It is
    // zero when the position lies on the z axis.
    up = Cross(Cross(camPosition, z), camPosition);
}

void GlobeCamera::RotateAboutAxis(bool turnOnly, const Vec3& axis, double angle)
{
    if (!Finite(axis) || Length(axis) == 0 || !std::isfinite(angle))
        return;
    double m[12];
    Mat34RotateAxis(Mat34Identity(m), &axis, angle);
    viewDir = Transformed(m, viewDir);
    // turnOnly turns just the view direction and then clamps it toward the globe. Otherwise the
    // position, and a screen-fixed light, turn with it.
    if (turnOnly) {
        ClampViewToGlobe();
    } else {
        camPosition = Transformed(m, camPosition);
        if (fragmentOn)
            ClampToFragment();
        if (lightFollowsScreen)
            light = Transformed(m, light);
    }
    // Free motion and orbits carry up along with the turn; other modes rebuild it. It is rebuilt
    // anyway if it ends parallel to the view.
    if (freeMotion || orbiting)
        up = Transformed(m, up);
    else
        UpdateUpVector();
    if (Parallel(up, viewDir))
        UpdateUpVector();
}

void GlobeCamera::RotateLonLat(double dLon, double dLat)
{
    if (!std::isfinite(dLon) || !std::isfinite(dLat))
        return;
    Vec3 z{0, 0, 1};
    Vec3 axis = Cross(camPosition, z);
    double lat = std::asin(Clamp(camPosition.z / Length(camPosition), -1, 1));
    double limit = kPi / 2 - latitudeMargin;
    // The latitude change is clamped to ±(π/2 − latitudeMargin). At latitude 1.4 with a limit of
    // 1.5, a dLat of 0.3 applies only 0.1.
    double target = Clamp(lat + dLat, -limit, limit);
    double m[12];
    Mat34Identity(m);
    // On the z axis the latitude axis is zero, and only the longitude turn applies.
    if (Length(axis) > 0)
        Mat34RotateAxis(m, &axis, target - lat);
    Mat34RotateZ(m, dLon);
    viewDir = Transformed(m, viewDir);
    camPosition = Transformed(m, camPosition);
    if (lightFollowsScreen)
        light = Transformed(m, light);
    ClampViewToGlobe();
    UpdateUpVector();
    if (fragmentOn)
        ClampToFragment();
}

Vec3 GlobeCamera::ScreenDirectionAxis(int a, int b) const
{
    if (a == 0 && b == 0)
        return {1, 0, 0};
    // s and t span the screen plane; the result is a·t + b·s, and (0,0) falls back to the x axis.
    Vec3 s = Normalised(Cross(up, viewDir));
    Vec3 t = Normalised(Cross(viewDir, s));
    return Sum(Scaled(t, a), Scaled(s, b));
}

void GlobeCamera::ClampViewToGlobe()
{
    double m = clientMin;
    double h = screenHeight > 0 ? screenHeight : 1;
    // a is half the screen's angle along clientMin; theta is the angle between position and view
    // direction; beta is asin(radius / (radius + distance)).
    double a = std::atan(screenSpan * m * 0.5 / h / projDistance);
    double cosine = Dot(camPosition, viewDir) / (Length(camPosition) * Length(viewDir));
    double theta = std::acos(Clamp(cosine, -1, 1));
    if (!(theta > a))
        return;
    double beta = std::asin(Clamp(radius / (radius + camDistance), -1, 1));
    if (!(theta > beta))
        return;
    // Only when theta exceeds both a and beta does the view turn, by theta − beta − 0.9a about
    // viewDir × camPosition. Theta 0.8, beta 0.5 and a 0.1 give 0.21.
    double delta = theta - beta - 0.9 * a;
    if (delta < 0)
        return;
    Vec3 axis = Cross(viewDir, camPosition);
    if (Length(axis) == 0)
        return;
    double r[12];
    Mat34RotateAxis(Mat34Identity(r), &axis, delta);
    viewDir = Transformed(r, viewDir);
}

void GlobeCamera::ClampToFragment()
{
    Vec3 z{0, 0, 1};
    const Vec3& c = fragmentCentre;
    Vec3 e = Normalised(Cross(z, c));
    Vec3 n = Normalised(Cross(c, e));
    // c, e and n form a frame at the fragment centre. A centre on the z axis leaves e zero and
    // skips the clamp.
    if (Length(e) == 0 || Length(n) == 0)
        return;
    double u = std::atan2(Dot(e, camPosition), Dot(c, camPosition));
    double v = std::asin(Clamp(Dot(n, camPosition) / Length(camPosition), -1, 1));
    // u is the angle around from the centre and v the angle above it. Each is clamped to half the
    // fragment's width or height, and the position is rebuilt from the clamped pair with the view
    // along it.
    double cu = Clamp(u, -fragmentWidth / 2, fragmentWidth / 2);
    double cv = Clamp(v, -fragmentHeight / 2, fragmentHeight / 2);
    if (cu == u && cv == v)
        return;
    LightCoordinates saved{};
    if (lightFollowsScreen)
        saved = TakeLight();
    camPosition = Sum(Sum(Scaled(c, std::cos(cv) * std::cos(cu)), Scaled(e, std::cos(cv) * std::sin(cu))),
                      Scaled(n, std::sin(cv)));
    viewDir = camPosition;
    UpdateUpVector();
    if (lightFollowsScreen)
        RebuildLight(saved);
}

int GlobeCamera::GetSliderPos() const
{
    // Logarithmic: 0 at distMin, 1000 at distMax. With limits 1 and 100, distance 10 gives 500.
    double p = 1000 * std::log(camDistance / distMin) / std::log(distMax / distMin);
    if (!std::isfinite(p))
        return 0;
    return int(Clamp(std::trunc(p), -1e9, 1e9));
}

double GlobeCamera::SliderDistance(int position) const
{
    // Position 1000 gives distMin and 0 gives distMax. With limits 1 and 100, position 500 gives
    // 10.
    return distMin * std::pow(distMax / distMin, (1000 - position) / 1000.0);
}

bool GlobeCamera::IsDrawable() const
{
    if (!Finite(camPosition) || !Finite(viewDir) || !Finite(up) || !std::isfinite(camDistance) ||
        !std::isfinite(radius) || !std::isfinite(rotation))
        return false;
    if (Length(camPosition) == 0 || Length(viewDir) == 0 || Parallel(up, viewDir))
        return false;
    return radius > 0 && camDistance > 0;
}

bool PickUnitGlobe(const double* inverse, int clientWidth, int clientHeight, int x, int y, bool perspective,
                   double* lon, double* lat)
{
    double w = clientWidth + 1;
    double h = clientHeight + 1;
    // Pixels map to [-1, 1] across the client size plus one; with width 799, x 399 maps to 0.
    double u = (x + 1) / (w / 2) - 1;
    double v = 1 - (y + 1) / (h / 2);
    // Perspective casts a ray from the view-space origin through the pixel; orthographic casts a
    // parallel ray from the pixel's point on the view plane.
    Vec3 origin = perspective ? Vec3{0, 0, 0} : Vec3{u, v, 0};
    Vec3 direction = perspective ? Vec3{u, v, -1} : Vec3{0, 0, -1};
    Mat34TransformPoint(inverse, &origin);
    Mat34TransformVector(inverse, &direction);
    double a = Dot(origin, origin);
    double b = Dot(direction, direction);
    double e = Dot(origin, direction);
    // Solves |origin + t·direction|² = 1 for the unit globe. A discriminant that is not positive
    // is a miss, and the nearer root must not lie behind the origin.
    double d = e * e - (a - 1) * b;
    if (!(d > 0) || !(b > 0))
        return false;
    double t = (-e - std::sqrt(d)) / b;
    if (!(t >= 0))
        return false;
    Vec3 p = Sum(origin, Scaled(direction, t));
    if (!Finite(p))
        return false;
    if (lon) {
        double angle = std::atan2(p.y, p.x);
        // Longitude is wrapped into (−π, π].
        angle -= std::floor(angle / kTwoPi) * kTwoPi;
        if (angle > kPi)
            angle -= kTwoPi;
        *lon = angle;
    }
    if (lat)
        *lat = std::asin(Clamp(p.z, -1, 1));
    return true;
}
