// Double-precision 3-vectors, affine 3x4 matrices and the view-block builder.
//
// Shared as source between the engine and its clients: both builds behave identically.
// A 3x4 matrix is twelve doubles, row by row: linear part in columns 0-2, translation in column 3.
#pragma once

struct Vec3 {
    double x;
    double y;
    double z;
};

void Vec3Cross(Vec3* out, const Vec3* a, const Vec3* b);
double Vec3Dot(const Vec3* a, const Vec3* b);
double Vec3Length(const Vec3* a);

void Mat34TransformPoint(const double* m, Vec3* v);
void Mat34TransformVector(const double* m, Vec3* v);
double* Mat34Identity(double* m);
double* Mat34Scale(double* m, double s);
// m = Rz(angle) * m: every column turns, the translation too.
double* Mat34RotateZ(double* m, double angle);
// m = R(axis, angle) * m, right-handed rotation about the normalised axis.
double* Mat34RotateAxis(double* m, const Vec3* axis, double angle);
// out = a * b (b applied first). `out` must not alias `a` or `b`.
void Mat34Multiply(double* out, const double* a, const double* b);

// Camera offset: shift (x, y) of the projection centre in the window plane, and its distance z
// behind that plane.
// `look` points from the viewed target toward the eye; near and far are camera-space depths
// (negative in front of the camera). `inverse` may be null.
void BuildViewTransform(double* rows, double* inverse, const Vec3* eye, const Vec3* look, const Vec3* up,
                        const Vec3* offset, double left, double right, double bottom, double top, double nearDepth,
                        double farDepth, int perspective);
void BuildViewTransformCentered(double* rows, double* inverse, const Vec3* eye, const Vec3* look, const Vec3* up,
                                double width, double height, double distance, double nearDepth, double farDepth,
                                int perspective);
