// Globe requests: the parameters of a "_SP_" link, a page call or a bookmark that name a globe
// and, optionally, a position or a whole camera.
#pragma once

#include "pgformat/pg_format.h"

#include <cstdint>
#include <optional>
#include <vector>

struct GlobeRequest {
    static constexpr double kNotGiven = -999999.0;
    static constexpr int32_t kFullCamera = 511;

    int32_t globe = -1;        // -1 when not given
    double lat = kNotGiven;    // degrees
    double lon = kNotGiven;    // degrees
    double dist = kNotGiven;   // kilometres above the surface
    int32_t currentPos = 0;    // 1: keep the current position when switching globes
    int32_t cameraMask = 0;    // bit per camera component given (RPX..UPZ)
    double eye[3] = {0, 0, 0}; // metres, the globe's model frame
    double viewDir[3] = {0, 0, 0};
    double up[3] = {0, 0, 0};
    double rot = 0; // radians

    bool HasFullCamera() const { return cameraMask == kFullCamera; }
    bool HasPosition() const { return lat != kNotGiven && lon != kNotGiven; }
    bool HasDistance() const { return dist != kNotGiven; }
};

// Reads the parameters in order (a later one of a name replaces an earlier one; names compare
// exactly, upper case). Numbers pass through a 32-bit float as the request format holds them; a
// string GLOBE, LAT, LON, DIST or camera value, and a number that is not finite, count as not
// given. nullopt when GLOBE is given but not finite or outside the 32-bit range: the request is
// dropped.
std::optional<GlobeRequest> ParseGlobeRequest(const std::vector<PGParam>& params);
