// Globe requests from their parameter list.
#include "globeview/globe_request.h"

#include <cmath>
#include <string_view>

namespace {

// The value of a numeric parameter as the request holds it: through a 32-bit float.
bool NumericValue(const PGParam& param, double& value)
{
    // Integers pass through float first, so large ones lose precision: 16777217 becomes 16777216.
    if (param.type == PGParam::Integer)
        value = double(float(param.intValue));
    else if (param.type == PGParam::Real)
        value = double(param.floatValue);
    else
        return false;
    // NaN and infinities return false, so callers leave the request field as it was.
    return std::isfinite(value);
}

struct CameraComponent {
    std::string_view name;
    int bit;
};

// Bits 0 to 2 fill eye, 3 to 5 viewDir and 6 to 8 up, and bit % 3 picks x, y or z. For example,
// PNY (bit 4) sets viewDir[1] and mask bit 16.
constexpr CameraComponent kCamera[] = {
    {"RPX", 0}, {"RPY", 1}, {"RPZ", 2}, {"PNX", 3}, {"PNY", 4}, {"PNZ", 5}, {"UPX", 6}, {"UPY", 7}, {"UPZ", 8},
};

} // namespace

// Unknown names and parameters of the wrong type are ignored. Only GLOBE can fail the whole
// request, and the last numeric GLOBE decides: if it is non-finite or outside the int32 range, the
// result is nullopt. A later valid GLOBE clears an earlier drop.
std::optional<GlobeRequest> ParseGlobeRequest(const std::vector<PGParam>& params)
{
    GlobeRequest request;
    bool dropped = false;
    for (const PGParam& param : params) {
        const std::string& name = param.name;
        double value = 0;
        if (name == "GLOBE") {
            if (param.type != PGParam::Integer && param.type != PGParam::Real)
                continue;
            value = param.type == PGParam::Integer ? double(float(param.intValue)) : double(param.floatValue);
            // Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2.
            double whole = std::trunc(value);
            if (!std::isfinite(value) || whole < -2147483648.0 || whole > 2147483647.0) {
                dropped = true;
                continue;
            }
            dropped = false;
            request.globe = int32_t(whole);
        } else if (name == "LAT") {
            if (NumericValue(param, value))
                request.lat = value;
        } else if (name == "LON") {
            if (NumericValue(param, value))
                request.lon = value;
        } else if (name == "DIST") {
            if (NumericValue(param, value))
                request.dist = value;
        } else if (name == "CURRENT_POS") {
            if (param.type != PGParam::String)
                continue;
            std::string upper = param.strValue;
            for (char& c : upper)
                c = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
            // Matching ignores ASCII case. Any other string leaves currentPos unchanged.
            if (upper == "TRUE")
                request.currentPos = 1;
        } else if (name == "ROT") {
            if (NumericValue(param, value))
                request.rot = value;
        } else {
            for (const CameraComponent& component : kCamera) {
                if (name != component.name)
                    continue;
                if (!NumericValue(param, value))
                    break;
                double* target = component.bit < 3 ? request.eye : component.bit < 6 ? request.viewDir : request.up;
                target[component.bit % 3] = value;
                request.cameraMask |= 1 << component.bit;
                break;
            }
        }
    }
    if (dropped)
        return std::nullopt;
    return request;
}
