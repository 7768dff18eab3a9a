// Maps unit-globe points to canvas pixels through a column-major model-view and projection
// matrix pair, with the same pixel rule as the engine's rasterisers, so that a label sits on the
// pixel where the globe shows its point.
#pragma once

#include <cmath>

namespace vornik {

class View {
public:
    // modelView already holds the globe radius; width and height are the canvas's.
    View(const double* modelView, const double* projection, int width, int height) : width_(width), height_(height)
    {
        for (int i = 0; i < 16; ++i) {
            mv_[i] = modelView[i];
            p_[i] = projection[i];
        }
        perspective_ = p_[15] == 0.0;
        // The eye (perspective) or the direction towards the viewer (orthographic) in globe
        // coordinates, from the inverse of the model-view's linear part.
        const double a = mv_[0], b = mv_[4], c = mv_[8], d = mv_[1], e = mv_[5], f = mv_[9], g = mv_[2], h = mv_[6],
                     k = mv_[10];
        const double det = a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g);
        valid_ = std::isfinite(det) && det != 0.0;
        if (!valid_)
            return;
        const double inv[9] = {(e * k - f * h) / det, (c * h - b * k) / det, (b * f - c * e) / det,
                               (f * g - d * k) / det, (a * k - c * g) / det, (c * d - a * f) / det,
                               (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
        const double t[3] = {mv_[12], mv_[13], mv_[14]};
        for (int r = 0; r < 3; ++r) {
            if (perspective_)
                viewer_[r] = -(inv[3 * r] * t[0] + inv[3 * r + 1] * t[1] + inv[3 * r + 2] * t[2]);
            else
                viewer_[r] = inv[3 * r + 2]; // the eye-space +z axis
        }
    }

    bool Valid() const { return valid_; }

    // True when the unit-globe point p faces the viewer.
    bool Facing(const double* p) const
    {
        if (!valid_)
            return false;
        if (perspective_)
            return p[0] * (viewer_[0] - p[0]) + p[1] * (viewer_[1] - p[1]) + p[2] * (viewer_[2] - p[2]) > 0;
        return p[0] * viewer_[0] + p[1] * viewer_[1] + p[2] * viewer_[2] > 0;
    }

    // Pixel position (not rounded) of a unit-globe point; false when it is behind the eye.
    bool Project(const double* p, double* x, double* y) const
    {
        double eye[4];
        for (int r = 0; r < 4; ++r)
            eye[r] = mv_[r] * p[0] + mv_[4 + r] * p[1] + mv_[8 + r] * p[2] + mv_[12 + r];
        double clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = p_[r] * eye[0] + p_[4 + r] * eye[1] + p_[8 + r] * eye[2] + p_[12 + r] * eye[3];
        if (!(clip[3] > 1e-12))
            return false;
        const double nx = clip[0] / clip[3], ny = clip[1] / clip[3];
        if (!std::isfinite(nx) || !std::isfinite(ny) || std::fabs(nx) > 1e6 || std::fabs(ny) > 1e6)
            return false;
        *x = (nx + 1) * (width_ - 1) * 0.5 + 0.5;
        *y = (1 - ny) * (height_ - 1) * 0.5 + 0.5;
        return true;
    }

private:
    double mv_[16];
    double p_[16];
    int width_;
    int height_;
    bool perspective_ = true;
    bool valid_ = false;
    double viewer_[3] = {};
};

} // namespace vornik
