// A globe's project file: an INI file with the globe's distances, switches, colours and data files.
#pragma once

#include "platform/windef.h"

#include <string>

struct GlobeProject {
    // [SPEED]
    double maxSlowdown = 3000;
    double minSlowdown = 10;
    double nonlinear = 5;
    // [FRAGMENT]: fragmentOn when all four numbers convert completely; degrees as read
    bool fragmentOn = false;
    double centerLat = 0, centerLon = 0, arcWidth = 0, arcHeight = 0;
    COLORREF clearColor = 0;
    // [GLOBE], metres and degrees
    double radius = 6000000;
    double lat = 1, lon = 1;
    double dist = 15000000;
    double distMin = 1000000, distMax = 40000000;
    double labelVanishDist = 999999000;
    bool grid = false, labels = false, shadow = false;
    bool shadowRelativeScreen = true;
    bool freeMotion = false;
    std::string status = "Planet status string";
    // [FILES]
    std::string scales, labelSet, user1, user2, labelStyle, iconStyle, userIconStyle = "Labels\\user.txt", lineStyle,
                                                                       fillStyle, gazetteer, preferences;
    // [GRID]
    COLORREF gridColor = 0xE7E7E7, gridSpecColor = 0xE7FFE7, gridSpecColor1 = 0xE7FFE7;
    int32_t latBelts = 5, lonQuadBelts = 5;
    bool isTropic = false;
    // [LAYERSET] ON
    bool layerSetOn[32] = {true};
};

// Reads a project file (a native or mapped path; a missing file and an empty name read as empty, so
// every key takes its default). Values are cut after 254 characters. A RADIUS that is not a finite
// number above 0 takes its default; DIST_MIN and DIST_MAX that are not finite, or DIST_MIN <= 0,
// or DIST_MAX <= DIST_MIN, both take their defaults; each such repair is reported on standard
// error with the file's name.
GlobeProject ReadGlobeProjectFile(const std::string& path);

// The last element of a file name (after the last '\', '/' or ':'), so that a name from a project
// file cannot leave the folder it is joined to; "." and ".." give an empty name.
std::string LastPathElement(const std::string& name);

// The USER1 file a project gets when it names none: "<project file's base name>_U1.LBV".
std::string DerivedUserLabelFileName(const std::string& projectFile);
