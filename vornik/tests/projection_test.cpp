// The label projection against the engine's own, for both projections and many points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "label_volume.h"
#include "projection.h"
#include "vornik_fixture.h"

namespace vornik_test {
namespace {

TEST(Projection, AgreesWithTheEngineWithinOnePixel)
{
    // Lat and lon are in radians; height is above the surface.
    struct Case {
        double lat, lon, height;
        bool perspective;
    } cases[] = {{0, 0, 3.0, true},
                 {0.7, -2.0, 0.4, true},
                 {-1.2, 2.5, 0.05, true},
                 {0.3, 1.0, 2.0, false},
                 {-0.5, -0.2, 0.2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat << " " << c.lon << " " << c.height << " " << c.perspective);
        const Camera cam(320, 240, c.lat, c.lon, c.height, c.perspective);
        const vornik::View view(cam.mv, cam.p, 322, 242);
        ASSERT_TRUE(view.Valid());
        int compared = 0;
        // Closer views see less of the globe: the sample step shrinks with the height.
        const double step = 0.05 * std::min(1.0, c.height);
        for (int i = -12; i <= 12; ++i)
            for (int j = -12; j <= 12; ++j) {
                const double lat = c.lat + i * step, lon = c.lon + j * step;
                double p[3];
                vornik::LatLonToUnit(lat, lon, p);
                double x = 0, y = 0, ex = 0, ey = 0;
                // Points the label view hides or cannot project, and points the engine puts off
                // the 322 × 242 area, are skipped rather than compared.
                if (!view.Facing(p) || !view.Project(p, &x, &y))
                    continue;
                cam.EnginePixel(lat, lon, &ex, &ey);
                if (ex < 0 || ey < 0 || ex > 322 || ey > 242)
                    continue;
                ++compared;
                // Pixels are floored first, so 10.9 and 11.1 count as 10 and 11, one apart, which
                // passes.
                EXPECT_LE(std::fabs(std::floor(x) - std::floor(ex)), 1.0);
                EXPECT_LE(std::fabs(std::floor(y) - std::floor(ey)), 1.0);
            }
        // More than 20 compared points keep a case from passing with nothing checked.
        EXPECT_GT(compared, 20);
    }
}

TEST(Projection, FarSideIsNotFacing)
{
    // At height h the horizon lies acos(1 / (1 + h)) away, so 59 and 61 degrees fall on either
    // side of it.
    const Camera cam(320, 240, 0, 0, 1.0);
    const vornik::View view(cam.mv, cam.p, 322, 242);
    double p[3];
    vornik::LatLonToUnit(0, 0, p);
    EXPECT_TRUE(view.Facing(p));
    // Longitude 3.0 radians is about 172 degrees away, well behind the globe.
    vornik::LatLonToUnit(0, 3.0, p);
    EXPECT_FALSE(view.Facing(p));
    // From 1 radius up, the horizon lies 60 degrees away.
    vornik::LatLonToUnit(0, 59 * kDeg, p);
    EXPECT_TRUE(view.Facing(p));
    vornik::LatLonToUnit(0, 61 * kDeg, p);
    EXPECT_FALSE(view.Facing(p));
}

} // namespace
} // namespace vornik_test
