/*
 * Small vector and 3x4 matrix helpers, and the builder of a camera's view transform. A matrix is
 * 12 doubles in three rows of four, and the fourth column is the translation. Rotations multiply
 * onto the left of an existing matrix. BuildViewTransform turns eye, look and up vectors into a
 * world-to-camera frame, folds a perspective or orthographic window mapping into the same rows,
 * and can also fill the exact inverse.
 */
#include "zeq/camera.h"

#include <cmath>

void Vec3Cross(Vec3* out, const Vec3* a, const Vec3* b)
{
    // The result is formed in r before it is stored, so out may be the same vector as a or b.
    const Vec3 r{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *out = r;
}

double Vec3Dot(const Vec3* a, const Vec3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

double Vec3Length(const Vec3* a) { return std::sqrt(Vec3Dot(a, a)); }

void Mat34TransformPoint(const double* m, Vec3* v)
{
    const Vec3 p = *v;
    // A point takes the fourth column as a translation; Mat34TransformVector drops it, so
    // directions are only turned and scaled.
    v->x = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
    v->y = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
    v->z = m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11];
}

void Mat34TransformVector(const double* m, Vec3* v)
{
    const Vec3 p = *v;
    v->x = m[0] * p.x + m[1] * p.y + m[2] * p.z;
    v->y = m[4] * p.x + m[5] * p.y + m[6] * p.z;
    v->z = m[8] * p.x + m[9] * p.y + m[10] * p.z;
}

double* Mat34Identity(double* m)
{
    for (int i = 0; i < 12; ++i)
        m[i] = 0.0;
    m[0] = m[5] = m[10] = 1.0;
    return m;
}

double* Mat34Scale(double* m, double s)
{
    for (int i = 0; i < 12; ++i)
        m[i] *= s;
    return m;
}

// m = r * m where r is a pure 3x3 rotation (rows r[0..2], r[3..5], r[6..8]); all four columns turn.
static void RotateColumns(double* m, const double* r)
{
    // A column's three entries are read before any of them is written, which lets the product
    // replace m in place.
    for (int col = 0; col < 4; ++col) {
        const double a = m[col], b = m[4 + col], c = m[8 + col];
        m[col] = r[0] * a + r[1] * b + r[2] * c;
        m[4 + col] = r[3] * a + r[4] * b + r[5] * c;
        m[8 + col] = r[6] * a + r[7] * b + r[8] * c;
    }
}

double* Mat34RotateZ(double* m, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double r[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
    RotateColumns(m, r);
    return m;
}

double* Mat34RotateAxis(double* m, const Vec3* axis, double angle)
{
    const double len = Vec3Length(axis);
    const double ux = axis->x / len, uy = axis->y / len, uz = axis->z / len;
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    // This is Rodrigues' form for the unit axis: with axis (0, 0, 1) it reduces, entry for entry,
    // to the matrix of Mat34RotateZ.
    const double r[9] = {
        c + ux * ux * t,      ux * uy * t - uz * s, ux * uz * t + uy * s, ux * uy * t + uz * s, c + uy * uy * t,
        uy * uz * t - ux * s, ux * uz * t - uy * s, uy * uz * t + ux * s, c + uz * uz * t,
    };
    RotateColumns(m, r);
    return m;
}

void Mat34Multiply(double* out, const double* a, const double* b)
{
    // Each operand is an affine map with an implied last row 0 0 0 1, so only a's translation is
    // added. out must not share storage with a or b, because their entries are still read after
    // earlier entries of out are written.
    for (int row = 0; row < 3; ++row) {
        const double* ar = a + 4 * row;
        for (int col = 0; col < 4; ++col)
            out[4 * row + col] = ar[0] * b[col] + ar[1] * b[4 + col] + ar[2] * b[8 + col];
        out[4 * row + 3] += ar[3];
    }
}

static Vec3 Normalised(const Vec3& v)
{
    const double len = Vec3Length(&v);
    return {v.x / len, v.y / len, v.z / len};
}

void BuildViewTransform(double* rows, double* inverse, const Vec3* eye, const Vec3* look, const Vec3* up,
                        const Vec3* offset, double left, double right, double bottom, double top, double nearDepth,
                        double farDepth, int perspective)
{
    // Camera frame: z toward the eye, x to the right, y up.
    const Vec3 z = Normalised(*look);
    // up must not be parallel to look: the cross products would be zero, and normalising them
    // divides zero by zero.
    Vec3 ul;
    Vec3Cross(&ul, up, look);
    const Vec3 x = Normalised(ul);
    Vec3 lul;
    Vec3Cross(&lul, look, &ul);
    const Vec3 y = Normalised(lul);

    const Vec3 axes[3] = {x, y, z};
    for (int r = 0; r < 3; ++r) {
        rows[4 * r + 0] = axes[r].x;
        rows[4 * r + 1] = axes[r].y;
        rows[4 * r + 2] = axes[r].z;
        rows[4 * r + 3] = -Vec3Dot(&axes[r], eye);
    }
    if (inverse) {
        for (int r = 0; r < 3; ++r) {
            inverse[4 * 0 + r] = r == 0 ? x.x : r == 1 ? y.x : z.x;
            inverse[4 * 1 + r] = r == 0 ? x.y : r == 1 ? y.y : z.y;
            inverse[4 * 2 + r] = r == 0 ? x.z : r == 1 ? y.z : z.z;
        }
        inverse[3] = eye->x;
        inverse[7] = eye->y;
        inverse[11] = eye->z;
    }

    const double ox = offset->x, oy = offset->y, d = offset->z;
    const double cx = (left + right) / 2, cy = (bottom + top) / 2;
    const double w = right - left, h = top - bottom;
    // The offset places the projection centre in camera coordinates; px and py give how far the
    // window's centre lies from it, per unit of its depth d.
    const double px = (cx - ox) / d, py = (cy - oy) / d;
    double* rx = rows;
    double* ry = rows + 4;
    double* rz = rows + 8;

    if (perspective) {
        rx[3] -= ox;
        ry[3] -= oy;
        rz[3] -= d;
        for (int i = 0; i < 4; ++i) {
            rx[i] += px * rz[i];
            ry[i] += py * rz[i];
        }
        // With this k, a point at camera depth farDepth gets depth -1 and one at depth d, the
        // projection centre's plane, gets 0; d equal to farDepth divides by zero.
        const double k = 1.0 / (d - farDepth);
        for (int i = 0; i < 4; ++i) {
            // Traced at camera depth 0, the result's x divided by minus its depth is 2(x - cx)/w:
            // -1 at left and 1 at right.
            rx[i] *= 2 * d * k / w;
            ry[i] *= 2 * d * k / h;
            rz[i] *= k;
        }
        if (inverse) {
            inverse[3] = eye->x + ox * x.x + oy * y.x + d * z.x;
            inverse[7] = eye->y + ox * x.y + oy * y.y + d * z.y;
            inverse[11] = eye->z + ox * x.z + oy * y.z + d * z.z;
            inverse[2] = z.x - px * x.x - py * y.x;
            inverse[6] = z.y - px * x.y - py * y.y;
            inverse[10] = z.z - px * x.z - py * y.z;
            // These scales, with the centre's world position above, undo each forward step in
            // turn, so inverse maps a projected point back to its world point exactly.
            const double s0 = w * (d - farDepth) / (2 * d), s1 = h * (d - farDepth) / (2 * d), s2 = d - farDepth;
            for (int r = 0; r < 3; ++r) {
                inverse[4 * r + 0] *= s0;
                inverse[4 * r + 1] *= s1;
                inverse[4 * r + 2] *= s2;
            }
        }
    } else {
        for (int i = 0; i < 4; ++i) {
            // With no divide, px and py shear x and y by depth, an oblique projection whose window
            // at depth 0 spans -1 to 1.
            rx[i] += px * rz[i];
            ry[i] += py * rz[i];
        }
        rx[3] -= cx;
        ry[3] -= cy;
        for (int i = 0; i < 4; ++i) {
            rx[i] *= 2 / w;
            ry[i] *= 2 / h;
        }
        const double k = 1.0 / (nearDepth - farDepth);
        for (int i = 0; i < 3; ++i)
            rz[i] *= k;
        // Depth nearDepth maps to 0 and farDepth maps to -1.
        rz[3] = (rz[3] - nearDepth) * k;
        if (inverse) {
            const Vec3 zp{z.x - px * x.x - py * y.x, z.y - px * x.y - py * y.y, z.z - px * x.z - py * y.z};
            inverse[2] = zp.x;
            inverse[6] = zp.y;
            inverse[10] = zp.z;
            inverse[3] = eye->x + cx * x.x + cy * y.x + nearDepth * zp.x;
            inverse[7] = eye->y + cx * x.y + cy * y.y + nearDepth * zp.y;
            inverse[11] = eye->z + cx * x.z + cy * y.z + nearDepth * zp.z;
            // Each column scale reverses its forward scale and zp reverses the shear, so inverse
            // exactly inverts rows.
            const double s0 = w / 2, s1 = h / 2, s2 = nearDepth - farDepth;
            for (int r = 0; r < 3; ++r) {
                inverse[4 * r + 0] *= s0;
                inverse[4 * r + 1] *= s1;
                inverse[4 * r + 2] *= s2;
            }
        }
    }
}

void BuildViewTransformCentered(double* rows, double* inverse, const Vec3* eye, const Vec3* look, const Vec3* up,
                                double width, double height, double distance, double nearDepth, double farDepth,
                                int perspective)
{
    // The window is centred on the axis and the projection centre lies on the axis at distance, so
    // px and py are zero.
    const Vec3 offset{0, 0, distance};
    BuildViewTransform(rows, inverse, eye, look, up, &offset, -width / 2, width / 2, -height / 2, height / 2, nearDepth,
                       farDepth, perspective);
}
