// 4x4 matrices for the globe library's label and graticule drawing: 16 doubles, column-major
// (element 4 * column + row), translation in elements 12 to 14.
#pragma once

#include "zeq/camera.h"

// Model-view matrix of a camera at `eye` looking along -look, with the projection centre `offset`
// behind the eye.
void LookAtMatrix4(double* out, const Vec3* eye, const Vec3* look, const Vec3* up, double offset);
// Projection of a window `width` x `height` at `distance`, depths `nearDepth` and `farDepth`.
void ProjectionMatrix4(double* out, double width, double height, double distance, double nearDepth, double farDepth,
                       int perspective);
// out = a * b; `out` must be neither input.
void Mat4Multiply(double* out, const double* a, const double* b);
// A turn by `angle` about z.
void Mat4RotateZ(double* out, double angle);
// diag(s, s, s, 1).
void Mat4Scale(double* out, double s);
