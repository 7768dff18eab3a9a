// The two overlays' drawing cores, behind the exported zeqlibDrawGrid and zeqlibDrawArc, with the
// output going to a sink so that tests can record it.
#pragma once

#include "face_index.h"
#include "overlay_segment.h"

namespace zeq {

constexpr int kGridSteps = 100; // segments per graticule line
constexpr int kGridTableDoubles = 6 * (kGridSteps + 1);

// cos and sin tables of the longitudes, the full latitudes and the shortened latitudes of the
// minor meridians (polar gap g), in that order, 101 entries each.
void FillGridTables(double* tables, double polarGap);

// Parallels then meridians, each line's segments as two-point polylines. With a model (and its
// index), points follow the surface where the lookup finds it.
void DrawGraticule(const OverlayView& view, const double* tables, double polarGap, const GlobeModel* model,
                   const FaceIndex* index, int parallels, int meridiansPerQuadrant, OverlaySink& sink);

// The shorter great-circle arc in 1-degree steps; consecutive visible segments share polylines.
void DrawArcPath(const OverlayView& view, double lon1, double lat1, double lon2, double lat2, OverlaySink& sink);

} // namespace zeq
