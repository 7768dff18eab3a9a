// Coordinates shown to the user: degrees and minutes, or decimal degrees with every longitude written
// as a west longitude from 0 to 360. Texts are Windows-1252 (the degree sign is 0xB0).
#pragma once

#include <string>

// Radians in; a non-finite value is written as 0.
std::string FormatLongitude(double longitude, bool decimal);
std::string FormatLatitude(double latitude, bool decimal);
