// Coordinate texts.
#include "globeview/coordinates.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kMinutesPerRadian = 3437.7467707849396;

// Whole degrees and minutes of a non-negative number of minutes, rounded to the nearest minute.
void Split(double minutes, int& degrees, int& wholeMinutes)
{
    minutes += 0.5;
    degrees = int(minutes * 0.016666666666666666);
    wholeMinutes = int(minutes - degrees * 60);
}

} // namespace

std::string FormatLongitude(double longitude, bool decimal)
{
    if (!std::isfinite(longitude))
        longitude = 0;
    // Far from the globe's range the turn count below loses every digit of the angle; a label file
    // can hold any value, so bring it into one turn first.
    if (std::fabs(longitude) > 1e6)
        longitude = std::fmod(longitude, 6.283185307179586);
    double a = longitude - std::floor(longitude * 0.15915494309189535) * 6.283185307179586;
    char text[32];
    if (decimal) {
        std::snprintf(text, sizeof text, "%6.2f %c", (6.283185307179586 - a) * kDegreesPerRadian, 'W');
        return text;
    }
    double m = a * kMinutesPerRadian;
    char hemisphere = 'E';
    if (m > 10800) {
        hemisphere = 'W';
        m = 21600 - m;
    }
    int degrees = 0;
    int minutes = 0;
    Split(m, degrees, minutes);
    std::snprintf(text, sizeof text, "%3d\xB0%02d' %c", degrees, minutes, hemisphere);
    return text;
}

std::string FormatLatitude(double latitude, bool decimal)
{
    if (!std::isfinite(latitude))
        latitude = 0;
    if (latitude > 1.5707963267948966)
        latitude = 1.5707963267948966;
    if (latitude < -1.5707963267948966)
        latitude = -1.5707963267948966;
    char text[32];
    char hemisphere = latitude >= 0 ? 'N' : 'S';
    if (decimal) {
        std::snprintf(text, sizeof text, "%6.2f %c", std::fabs(latitude) * kDegreesPerRadian, hemisphere);
        return text;
    }
    double m = latitude * kMinutesPerRadian;
    if (m < 0)
        m = -m;
    int degrees = 0;
    int minutes = 0;
    Split(m, degrees, minutes);
    std::snprintf(text, sizeof text, "%2d\xB0%02d' %c", degrees, minutes, hemisphere);
    return text;
}
