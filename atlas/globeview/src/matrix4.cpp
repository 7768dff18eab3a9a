// 4x4 column-major matrices for the globe library.
#include "globeview/matrix4.h"

#include <cmath>

namespace {

Vec3 Normalised(const Vec3& v)
{
    double length = Vec3Length(&v);
    return {v.x / length, v.y / length, v.z / length};
}

} // namespace

// The rotation rows are s = up × look, v = look × s and the normalised look, stored at stride 4
// because the layout is column-major; the translation is each axis dotted with eye and negated,
// with offset moving the eye further along the look axis.
void LookAtMatrix4(double* out, const Vec3* eye, const Vec3* look, const Vec3* up, double offset)
{
    Vec3 s;
    Vec3Cross(&s, up, look);
    s = Normalised(s);
    Vec3 v;
    Vec3Cross(&v, look, &s);
    v = Normalised(v);
    Vec3 l = Normalised(*look);
    out[0] = s.x;
    out[4] = s.y;
    out[8] = s.z;
    out[1] = v.x;
    out[5] = v.y;
    out[9] = v.z;
    out[2] = l.x;
    out[6] = l.y;
    out[10] = l.z;
    out[3] = out[7] = out[11] = 0;
    out[12] = -Vec3Dot(&s, eye);
    out[13] = -Vec3Dot(&v, eye);
    out[14] = -Vec3Dot(&l, eye) - offset;
    out[15] = 1;
}

// In perspective mode out[11] = -1 and out[15] stays 0, so the clip w comes from -z; the
// orthographic branch sets out[15] = 1 and leaves the translation at zero.
void ProjectionMatrix4(double* out, double w, double h, double c, double n, double f, int perspective)
{
    for (int i = 0; i < 16; ++i)
        out[i] = 0;
    if (perspective) {
        out[0] = 2 * c / w;
        out[5] = 2 * c / h;
        out[10] = -(2 * c - n - f) / (n - f);
        out[11] = -1;
        out[14] = -2 * (c - n) * (c - f) / (n - f);
    } else {
        out[0] = 2 / w;
        out[5] = 2 / h;
        out[10] = -2 / (n - f);
        out[15] = 1;
    }
}

// Computes a * b in column-major order; out is written while a and b are still read, so it must
// not be either of them.
void Mat4Multiply(double* out, const double* a, const double* b)
{
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * k + i] * b[4 * j + k];
            out[4 * j + i] = sum;
        }
    }
}

// Angle is in radians; the rotation turns x towards y and leaves z and w unchanged.
void Mat4RotateZ(double* out, double angle)
{
    for (int i = 0; i < 16; ++i)
        out[i] = 0;
    double c = std::cos(angle);
    double s = std::sin(angle);
    out[0] = c;
    out[1] = s;
    out[4] = -s;
    out[5] = c;
    out[10] = 1;
    out[15] = 1;
}

// Scales x, y and z by the same factor; w stays 1.
void Mat4Scale(double* out, double s)
{
    for (int i = 0; i < 16; ++i)
        out[i] = 0;
    out[0] = out[5] = out[10] = s;
    out[15] = 1;
}
