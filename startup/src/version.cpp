// Version texts to numbers: the text is rebuilt with a comma as the decimal mark and then read
// with the user's separator, so the answer depends on the locale exactly as the product expects.
#include "startup/version.h"

#include "platform/vcl/float_convert.h"
#include "platform/vcl/registry.h"

#include <vector>

namespace startup {

namespace {
constexpr size_t kPartLimit = 30;

// The parts after each point: at most kPartLimit characters, cut at the next point.
std::vector<std::string> PartsAfterPoints(const std::string& text, size_t firstPoint)
{
    std::vector<std::string> parts;
    for (size_t point = firstPoint; point != std::string::npos; point = text.find('.', point + 1)) {
        std::string part = text.substr(point + 1, kPartLimit);
        if (size_t next = part.find('.'); next != std::string::npos)
            part.resize(next);
        parts.push_back(part);
    }
    return parts;
}
} // namespace

std::string VersionNumberText(const std::string& version)
{
    if (version.empty())
        return "1,0";
    const size_t firstPoint = version.find('.');
    if (firstPoint == std::string::npos)
        return version;
    const std::string a = version.substr(0, firstPoint);
    const std::vector<std::string> parts = PartsAfterPoints(version, firstPoint);
    if (parts.size() >= 3)
        return a + "," + parts[0] + parts[1];
    if (parts.size() == 2)
        return a + "," + parts[0];
    return a;
}

double VersionNumber(const std::string& version, char decimalSeparator)
{
    return TryStrToFloat(VersionNumberText(version), decimalSeparator).value_or(-1.0);
}

double ReadRegistryVersion(const std::string& key, char decimalSeparator)
{
    TRegistry registry;
    registry.RootKey = HKEY_LOCAL_MACHINE;
    if (!registry.OpenKeyReadOnly(key))
        return -1.0;
    try {
        return VersionNumber(registry.ReadString("Version"), decimalSeparator);
    } catch (const ERegistryException&) {
        return -1.0;
    }
}

} // namespace startup
