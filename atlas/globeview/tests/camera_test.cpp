// The globe camera, the frame matrices and picking, without windows.
#include "globeview/frame_geometry.h"
#include "globeview/globe_camera.h"
#include "globeview/matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;

// Compares component by component with an absolute tolerance, 1e-12 unless one is given.
void ExpectVec(const Vec3& v, double x, double y, double z, const char* what, double tolerance = 1e-12)
{
    EXPECT_NEAR(v.x, x, tolerance) << what;
    EXPECT_NEAR(v.y, y, tolerance) << what;
    EXPECT_NEAR(v.z, z, tolerance) << what;
}

// At latitude and longitude 0 the unit position is +x with up +z; longitudes read back lie in [0,
// 360), so -90 degrees reads as 270.
TEST(GlobeCamera, SetPositionLooksAtTheCentreInTheGlobesOwnFrame)
{
    GlobeCamera c;
    c.SetPosition(0, 0);
    ExpectVec(c.camPosition, 1, 0, 0, "position");
    ExpectVec(c.viewDir, 1, 0, 0, "look");
    ExpectVec(c.up, 0, 0, 1, "up");

    c.SetPosition(0, -kPi / 2);
    EXPECT_NEAR(c.GetLonDegrees(), 270, 1e-9);
    EXPECT_NEAR(c.GetLatDegrees(), 0, 1e-9);

    // With the globe turned, longitudes given and read stay the globe's own.
    c.SetRotation(0.7);
    c.SetPosition(10 * kDeg, 20 * kDeg);
    // The stored position carries the turn, its angle about z being 20 degrees plus 0.7 radians,
    // while GetLonDegrees takes the turn off again.
    EXPECT_NEAR(std::atan2(c.camPosition.y, c.camPosition.x), 20 * kDeg + 0.7, 1e-12);
    EXPECT_NEAR(c.GetLonDegrees(), 20, 1e-9);
    EXPECT_NEAR(c.GetLatDegrees(), 10, 1e-9);
}

TEST(GlobeCamera, SetRotationWrapsAndDistancesMustBePositiveAndFinite)
{
    GlobeCamera c;
    // -pi/2 wraps into [0, 2 pi) as 3 pi/2; a NaN turn is ignored.
    c.SetRotation(-kPi / 2);
    EXPECT_NEAR(c.rotation, 3 * kPi / 2, 1e-12);
    c.SetRotation(NAN);
    EXPECT_NEAR(c.rotation, 3 * kPi / 2, 1e-12);

    // Zero, negative, NaN and infinite distances leave the default 20000000 in place; a large
    // finite value is taken as it is.
    for (double bad : {0.0, -5.0, double(NAN), double(INFINITY)}) {
        c.SetDistance(bad);
        EXPECT_EQ(c.camDistance, 20000000) << bad;
    }
    c.SetDistance(5e9);
    EXPECT_EQ(c.camDistance, 5e9) << "no clamp";
}

TEST(GlobeCamera, PolesAndNonFinitePositionsLeaveADrawableCamera)
{
    for (bool freeMotion : {false, true}) {
        for (double lat : {kPi / 2, -kPi / 2}) {
            GlobeCamera c;
            c.freeMotion = freeMotion;
            c.up = {0, 0, 1};
            // At either pole, in both motion modes, the latitude is held 0.0001 degrees short of
            // 90, and the camera stays drawable.
            c.SetPosition(lat, 0.3);
            EXPECT_TRUE(c.IsDrawable()) << lat << " free " << freeMotion;
            EXPECT_NEAR(std::fabs(c.GetLatDegrees()), 90 - 0.0001, 1e-7);
        }
    }
    GlobeCamera c;
    c.SetPosition(0.2, 0.3);
    Vec3 before = c.camPosition;
    // A non-finite latitude or longitude leaves the previous position untouched.
    c.SetPosition(NAN, 0);
    c.SetPosition(0, INFINITY);
    ExpectVec(c.camPosition, before.x, before.y, before.z, "unchanged");
}

TEST(GlobeCamera, SetCameraIgnoresDegenerateVectors)
{
    struct Case {
        const char* what;
        Vec3 eye, look, up;
    };
    const Case cases[] = {
        {"zero look", {1e7, 0, 0}, {0, 0, 0}, {0, 0, 1}},
        {"zero up", {1e7, 0, 0}, {1, 0, 0}, {0, 0, 0}},
        {"up parallel to look", {1e7, 0, 0}, {1, 0, 0}, {-3, 0, 0}},
        {"zero eye", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {"NaN eye", {NAN, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {"infinite up", {1e7, 0, 0}, {1, 0, 0}, {0, INFINITY, 1}},
    };
    // Each bad input makes SetCamera return false and leaves the default camera: distance
    // 20000000, position +x.
    for (const Case& k : cases) {
        GlobeCamera c;
        EXPECT_FALSE(c.SetCamera(k.eye, k.look, k.up)) << k.what;
        EXPECT_EQ(c.camDistance, 20000000) << k.what;
        ExpectVec(c.camPosition, 1, 0, 0, k.what);
        EXPECT_TRUE(c.IsDrawable()) << k.what;
    }
}

TEST(GlobeCamera, SetCameraNormalisesAndRoundTripsWithGetCamera)
{
    GlobeCamera c;
    // The eye (0, 3e7, 4e7) has length 5e7, so the unit position is (0, 0.6, 0.8) and the distance
    // is counted from the surface, 5e7 minus the radius; look and up are scaled to unit length.
    ASSERT_TRUE(c.SetCamera({0, 3e7, 4e7}, {0, 0, 2}, {0, 5, 0}));
    EXPECT_NEAR(c.camDistance, 5e7 - c.radius, 1e-6);
    ExpectVec(c.camPosition, 0, 0.6, 0.8, "position");
    ExpectVec(c.viewDir, 0, 0, 1, "look");
    ExpectVec(c.up, 0, 1, 0, "up");
    Vec3 eye, look, up;
    c.GetCamera(&eye, &look, &up);
    ExpectVec(eye, 0, 3e7, 4e7, "eye", 1e-6);

    // An eye 1e6 from the centre lies inside the globe, and the distance becomes a tenth of the
    // radius.
    ASSERT_TRUE(c.SetCamera({1e6, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(c.camDistance, c.radius * 0.1) << "an eye inside the globe";
}

TEST(GlobeCamera, NorthUpLatitudeStepsStopAtTheMargin)
{
    GlobeCamera c;
    c.freeMotion = false;
    // Without free motion, 87 plus 5 degrees stops at 88 and -87 minus 5 stops at -88, while a
    // longitude step of 15 from 10 lands on 25.
    c.SetPosition(87 * kDeg, 10 * kDeg);
    c.RotateLonLat(0, 5 * kDeg);
    EXPECT_NEAR(c.GetLatDegrees(), 88, 1e-9);
    c.RotateLonLat(15 * kDeg, 0);
    EXPECT_NEAR(c.GetLonDegrees(), 25, 1e-9);
    EXPECT_NEAR(c.up.x * c.camPosition.x + c.up.y * c.camPosition.y + c.up.z * c.camPosition.z, 0, 1e-12)
        << "north up is perpendicular to the position";
    c.SetPosition(-87 * kDeg, 0);
    c.RotateLonLat(0, -5 * kDeg);
    EXPECT_NEAR(c.GetLatDegrees(), -88, 1e-9);
}

TEST(GlobeCamera, LightKeepsItsPlaceOnTheScreen)
{
    GlobeCamera c;
    c.freeMotion = false;
    c.SetPosition(0, 0);
    c.ComputeLightDirection();
    // The default light: t = 0.35 pi, p = 129 degrees in the camera frame of look (1,0,0), up (0,0,1).
    double t = 0.35 * kPi, p = 129 * kDeg;
    // q = up x look = (0,1,0); r = look x q = (0,0,1); d = (1,0,0).
    ExpectVec(c.light, -std::cos(t), -std::sin(t) * std::sin(p), std::sin(t) * std::cos(p), "initial", 1e-12);
    Vec3 before = c.light;
    c.SetPosition(0, kPi / 2);
    // Turned a quarter about z with the camera.
    ExpectVec(c.light, -before.y, before.x, before.z, "turned", 1e-12);
}

TEST(GlobeCamera, ClampViewToGlobeTurnsALostLookBack)
{
    GlobeCamera c;
    // clientMin and screenHeight feed the half field angle a computed below.
    c.clientMin = 400;
    c.screenHeight = 768;
    c.SetPosition(0, 0);
    Vec3 look = c.viewDir;
    c.ClampViewToGlobe();
    ExpectVec(c.viewDir, look.x, look.y, look.z, "straight at the centre changes nothing");

    c.RotateAboutAxis(true, {0, 0, 1}, 1.2); // turn the look far off the globe
    // theta is the look's angle from its starting direction (1, 0, 0), beta the globe's angular
    // radius asin(r / (r + d)) seen from the eye, and a the half field angle.
    double a = std::atan(c.screenSpan * 400 * 0.5 / 768 / c.projDistance);
    double beta = std::asin(c.radius / (c.radius + c.camDistance));
    double theta = std::acos(c.viewDir.x);
    EXPECT_NEAR(theta, beta + 0.9 * a, 1e-9) << "the edge comes back to 90% of the half field";
}

TEST(GlobeCamera, FreeMotionRebuildsUpWhenItEndsParallelToLook)
{
    GlobeCamera c;
    c.freeMotion = true;
    c.SetPosition(0, 0);
    // A turn of the position up to the pole with up carried along leaves up = -x, look = +z.
    c.RotateAboutAxis(false, {0, -1, 0}, kPi / 2);
    EXPECT_TRUE(c.IsDrawable());
}

TEST(GlobeCamera, SliderRunsOppositeToTheDistance)
{
    GlobeCamera c;
    // GetSliderPos is 0 at distMin and 1000 at distMax, while SliderDistance runs the other way:
    // position 300 gives a distance whose slider position is about 1000 - 300 = 700.
    c.camDistance = c.distMin;
    EXPECT_EQ(c.GetSliderPos(), 0);
    c.camDistance = c.distMax;
    EXPECT_EQ(c.GetSliderPos(), 1000);
    EXPECT_DOUBLE_EQ(c.SliderDistance(0), c.distMax);
    EXPECT_DOUBLE_EQ(c.SliderDistance(1000), c.distMin);
    c.camDistance = c.SliderDistance(300);
    EXPECT_NEAR(c.GetSliderPos(), 700, 1);
    // A NaN distance reads as slider position 0.
    c.camDistance = NAN;
    EXPECT_EQ(c.GetSliderPos(), 0);
}

TEST(FrameGeometry, TheCentrePixelPicksThePointBelowTheEye)
{
    for (bool perspective : {true, false}) {
        GlobeCamera c;
        c.SetRotation(0.7);
        c.SetPosition(10 * kDeg, 30 * kDeg);
        // A 401 x 301 window has its centre pixel at (200, 150); in both projections the pick
        // returns the globe's own longitude 30 and latitude 10 degrees despite the 0.7 turn.
        FrameGeometry g = BuildFrameGeometry(c, 401, 301, 768, perspective);
        double lon = 0, lat = 0;
        ASSERT_TRUE(PickUnitGlobe(g.viewBlock.inverse, 401, 301, 200, 150, perspective, &lon, &lat));
        EXPECT_NEAR(lon, 30 * kDeg, 1e-3) << perspective;
        EXPECT_NEAR(lat, 10 * kDeg, 1e-3) << perspective;
        // A corner pixel far from the globe misses and leaves the outputs alone.
        c.camDistance = 4e8;
        g = BuildFrameGeometry(c, 401, 301, 768, perspective);
        lon = lat = 42;
        EXPECT_FALSE(PickUnitGlobe(g.viewBlock.inverse, 401, 301, 0, 0, perspective, &lon, &lat));
        EXPECT_EQ(lon, 42);
        EXPECT_EQ(lat, 42);
    }
}

TEST(FrameGeometry, LabelMatricesCarryTheTurnOfTheGlobe)
{
    GlobeCamera c;
    c.SetRotation(0.7);
    c.SetPosition(0, 0.2);
    FrameGeometry g = BuildFrameGeometry(c, 300, 200, 768, true);
    // The model point below the eye, in the globe's own frame, lands at the window centre through
    // both the renderer's block and the label matrices.
    Vec3 p{std::cos(0.2), std::sin(0.2), 0};
    Vec3 clip = {p.x, p.y, p.z};
    // x and y divided by -z are zero for a point on the view axis.
    Mat34TransformPoint(g.viewBlock.m, &clip);
    EXPECT_NEAR(clip.x / -clip.z, 0, 1e-9);
    EXPECT_NEAR(clip.y / -clip.z, 0, 1e-9);
    double mvr[16], scale[16], eyeSpace[4] = {0, 0, 0, 0};
    Mat4Scale(scale, c.radius);
    // The label path multiplies modelView by a scale of the radius; the matrices are column-major,
    // element (row i, column k) at 4k + i, hence mvr[4 * k + i] below.
    Mat4Multiply(mvr, g.modelView, scale);
    double in[4] = {p.x, p.y, p.z, 1};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            eyeSpace[i] += mvr[4 * k + i] * in[k];
    EXPECT_NEAR(eyeSpace[0], 0, 1e-3);
    EXPECT_NEAR(eyeSpace[1], 0, 1e-3);
    // On the axis, in front of the eye, at the camera distance plus the projection distance.
    EXPECT_NEAR(eyeSpace[2], -(c.camDistance + c.projDistance), 1e-3);
    EXPECT_NEAR(g.nearValue, -0.0002250374999437406, 1e-15);
}

TEST(Matrix4, ProductIsColumnMajorAndProjectionMatchesItsFormulas)
{
    double a[16], b[16], out[16];
    for (int i = 0; i < 16; ++i) {
        a[i] = i + 1;
        b[i] = (i * 7) % 5 - 2;
    }
    // The reference sum reads element (i, k) at 4k + i, so equality pins Mat4Multiply to
    // column-major order.
    Mat4Multiply(out, a, b);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * k + i] * b[4 * j + k];
            EXPECT_EQ(out[4 * j + i], sum);
        }
    double t[16], r[16];
    Mat4RotateZ(r, kPi / 2);
    Mat4Scale(t, 2);
    // Index 12 is row 0 of column 3, the x translation in column-major order; after a quarter turn
    // about z it moves to index 13, the y translation.
    t[12] = 5; // translation x
    Mat4Multiply(out, r, t);
    EXPECT_NEAR(out[13], 5, 1e-12) << "the translation turns to y";
    EXPECT_NEAR(out[12], 0, 1e-12);

    double p[16];
    // The last argument picks the form: 1 gives the perspective matrix, with -1 at index 11 and 0
    // at 15, where p[0] = 2 * 0.5 / 2 = 0.5 and p[5] = 2 * 0.5 / 4 = 0.25.
    ProjectionMatrix4(p, 2, 4, 0.5, -300, -2e8, 1);
    EXPECT_DOUBLE_EQ(p[0], 0.5);
    EXPECT_DOUBLE_EQ(p[5], 0.25);
    EXPECT_EQ(p[11], -1);
    EXPECT_EQ(p[15], 0);
    EXPECT_DOUBLE_EQ(p[14], -2 * (0.5 + 300) * (0.5 + 2e8) / (-300 + 2e8));
    // With 0 the matrix is orthographic: p[0] = 2 / 2 = 1, p[10] depends only on the two depth
    // arguments, and p[15] is 1.
    ProjectionMatrix4(p, 2, 4, 0.5, -300, -2e8, 0);
    EXPECT_DOUBLE_EQ(p[0], 1);
    EXPECT_DOUBLE_EQ(p[10], -2 / (-300 + 2e8));
    EXPECT_EQ(p[15], 1);
}

} // namespace
