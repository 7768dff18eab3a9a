#include <gtest/gtest.h>

#include <cmath>

#include "zeq/camera.h"

namespace {

Vec3 Apply(const double* m, Vec3 p)
{
    Mat34TransformPoint(m, &p);
    return p;
}

void ExpectNear(const Vec3& a, const Vec3& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Vectors, CrossIsRightHandedAndDotAndLength)
{
    const Vec3 x{1, 0, 0}, y{0, 1, 0};
    Vec3 z;
    Vec3Cross(&z, &x, &y);
    ExpectNear(z, {0, 0, 1});
    const Vec3 a{1, 2, 3}, b{-4, 5, 0.5};
    Vec3 c;
    Vec3Cross(&c, &a, &b);
    ExpectNear(c, {2 * 0.5 - 3 * 5, 3 * -4 - 1 * 0.5, 1 * 5 - 2 * -4});
    EXPECT_DOUBLE_EQ(Vec3Dot(&a, &b), -4 + 10 + 1.5);
    const Vec3 l{3, 4, 12};
    EXPECT_DOUBLE_EQ(Vec3Length(&l), 13);
    // The output may be an input.
    Vec3 in = a;
    Vec3Cross(&in, &in, &b);
    ExpectNear(in, c);
}

TEST(Matrices, RotateZTurnsTheTranslationToo)
{
    double m[12];
    Mat34Identity(m);
    m[3] = 1;
    Mat34RotateZ(m, M_PI / 2);
    EXPECT_NEAR(m[3], 0, 1e-12);
    EXPECT_NEAR(m[7], 1, 1e-12);
    EXPECT_NEAR(m[11], 0, 1e-12);
    ExpectNear(Apply(m, {1, 0, 0}), {0, 2, 0});
}

TEST(Matrices, RotateAxisIsRightHandedAndNormalisesTheAxis)
{
    double m[12];
    Mat34Identity(m);
    const Vec3 axis{0, 0, 5};
    Mat34RotateAxis(m, &axis, M_PI / 2);
    ExpectNear(Apply(m, {1, 0, 0}), {0, 1, 0});
    // About (1, 1, 1) by 120 degrees the axes cycle x -> y -> z.
    Mat34Identity(m);
    const Vec3 diag{1, 1, 1};
    Mat34RotateAxis(m, &diag, 2 * M_PI / 3);
    ExpectNear(Apply(m, {1, 0, 0}), {0, 1, 0});
    ExpectNear(Apply(m, {0, 0, 1}), {1, 0, 0});
    // Same as RotateZ about the z axis, including an existing translation.
    double a[12], b[12];
    Mat34Identity(a);
    a[3] = 2;
    a[11] = -1;
    std::copy(a, a + 12, b);
    const Vec3 z{0, 0, 1};
    Mat34RotateAxis(a, &z, 0.3);
    Mat34RotateZ(b, 0.3);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-12) << i;
}

TEST(Matrices, ScaleMultipliesEveryElementAndMultiplyComposes)
{
    double m[12];
    Mat34Identity(m);
    m[3] = 2;
    Mat34Scale(m, 3);
    EXPECT_EQ(m[0], 3);
    EXPECT_EQ(m[3], 6);
    double a[12], b[12], out[12];
    Mat34Identity(a);
    Mat34RotateZ(a, 0.7);
    a[7] = 4;
    Mat34Identity(b);
    const Vec3 axis{1, -2, 0.5};
    Mat34RotateAxis(b, &axis, 1.1);
    b[3] = -3;
    b[11] = 0.25;
    Mat34Multiply(out, a, b);
    const Vec3 p{0.3, -1.7, 2.2};
    ExpectNear(Apply(out, p), Apply(a, Apply(b, p)));
    Vec3 d{1, 2, 3};
    Mat34TransformVector(out, &d);
    Vec3 e{1, 2, 3};
    Mat34TransformVector(b, &e);
    Mat34TransformVector(a, &e);
    ExpectNear(d, e);
}

TEST(ViewBlock, CameraFrameFromEyeLookUp)
{
    // Orthographic with a unit window and near 0, far -1: the block is the camera matrix itself
    // except for the z row's scale, so the rows show the frame.
    double rows[12];
    const Vec3 eye{0, 0, 10}, look{0, 0, 1}, up{0, 1, 0};
    BuildViewTransformCentered(rows, nullptr, &eye, &look, &up, 2, 2, 1, 0, -1, 0);
    ExpectNear({rows[0], rows[1], rows[2]}, {1, 0, 0});
    ExpectNear({rows[4], rows[5], rows[6]}, {0, 1, 0});
    ExpectNear({rows[8], rows[9], rows[10]}, {0, 0, 1});
    // The origin lies at camera depth -10: z' = (zc - n)/(n - f) = -10.
    EXPECT_NEAR(Apply(rows, {0, 0, 0}).z, -10, 1e-12);
}

TEST(ViewBlock, CentredOrthographicDepthAndWindow)
{
    double rows[12];
    const Vec3 eye{0, 0, 0}, look{0, 0, 1}, up{0, 1, 0};
    BuildViewTransformCentered(rows, nullptr, &eye, &look, &up, 2, 2, 0.05, -300, -2e8, 0);
    EXPECT_NEAR(Apply(rows, {0, 0, -300}).z, 0, 1e-12);
    EXPECT_NEAR(Apply(rows, {0, 0, -2e8}).z, -1, 1e-12);
    const Vec3 p = Apply(rows, {1, -1, -1000});
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, -1, 1e-12);
}

TEST(ViewBlock, CentredPerspectiveProjection)
{
    double rows[12];
    const double d = 0.05, w = 1.6, h = 1.2;
    const Vec3 eye{0, 0, 0}, look{0, 0, 1}, up{0, 1, 0};
    BuildViewTransformCentered(rows, nullptr, &eye, &look, &up, w, h, d, -300, -2e8, 1);
    EXPECT_NEAR(Apply(rows, {0, 0, -2e8}).z, -1, 1e-9);
    for (const Vec3 c : {Vec3{0.3, -0.2, -5}, Vec3{-2, 1, -40}, Vec3{0.01, 0.02, -0.5}}) {
        const Vec3 q = Apply(rows, c);
        EXPECT_NEAR(q.x / -q.z, (2 * d / w) * c.x / (d - c.z), 1e-12);
        EXPECT_NEAR(q.y / -q.z, (2 * d / h) * c.y / (d - c.z), 1e-12);
    }
}

// The inverse takes clip coordinates back to the world point, in both projections and with an
// off-centre window and a turned camera.
TEST(ViewBlock, InverseRoundTrip)
{
    const Vec3 eye{3, -2, 5}, look{1, -0.5, 2}, up{0, 0, 1}, offset{0.1, -0.05, 0.7};
    for (int perspective = 0; perspective < 2; ++perspective) {
        double rows[12], inverse[12];
        BuildViewTransform(rows, inverse, &eye, &look, &up, &offset, -0.4, 0.8, -0.3, 0.5, -0.5, -100, perspective);
        for (const Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 2, 3}, Vec3{-4, 0.5, 1}}) {
            ExpectNear(Apply(inverse, Apply(rows, p)), p, 1e-9);
        }
    }
    // Centred perspective: the inverse's translation is the centre of projection, E + d z.
    double rows[12], inverse[12];
    const Vec3 e2{0, 0, 10}, l2{0, 0, 2}, u2{0, 1, 0};
    BuildViewTransformCentered(rows, inverse, &e2, &l2, &u2, 1, 1, 0.5, -300, -2e8, 1);
    ExpectNear({inverse[3], inverse[7], inverse[11]}, {0, 0, 10.5});
    // Centred orthographic with n > f: column 2 is a positive multiple of the view axis.
    BuildViewTransformCentered(rows, inverse, &e2, &l2, &u2, 1, 1, 0.5, -300, -2e8, 0);
    EXPECT_GT(inverse[10], 0);
    EXPECT_NEAR(inverse[2], 0, 1e-12);
    EXPECT_NEAR(inverse[6], 0, 1e-12);
}

} // namespace
