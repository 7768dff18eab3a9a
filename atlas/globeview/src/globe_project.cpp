// Reading a globe's project file.
#include "globeview/globe_project.h"

#include "globeview/diagnostics.h"
#include "globeview/parse_rgb.h"
#include "globeview/text_numbers.h"
#include "platform/profile.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// The project file is read once; every key is then looked up in that reading.
class ProjectReader {
public:
    // With an empty path, file_ stays empty and every lookup returns its default unchanged.
    explicit ProjectReader(const std::string& path)
    {
        if (!path.empty())
            file_.emplace(path);
    }

    // With no file, the default comes back as given. Otherwise the value is copied through a
    // 255-byte buffer.
    std::string Text(const char* section, const char* key, const char* defaultValue) const
    {
        if (!file_)
            return defaultValue;
        char buffer[255];
        file_->GetString(section, key, defaultValue, buffer, sizeof buffer);
        return buffer;
    }
    double Number(const char* section, const char* key, const char* defaultValue) const
    {
        return globeview::Atof(Text(section, key, defaultValue));
    }
    bool Switch(const char* section, const char* key, const char* defaultValue) const
    {
        // Only a value that parses to exactly 1 turns a switch on; any other number, such as 2,
        // gives false.
        return globeview::Atoi(Text(section, key, defaultValue)) == 1;
    }

private:
    // The snapshot taken at construction. Every Text, Number and Switch call reads from it.
    std::optional<profile::Snapshot> file_;
};

} // namespace

// Each setting falls back to its default when the key is absent. Distances are multiplied by 1000,
// so RADIUS 6000 gives 6000000. Radius and distance range are checked only after all keys are
// read.
GlobeProject ReadGlobeProjectFile(const std::string& path)
{
    ProjectReader in(path);
    GlobeProject p;
    p.maxSlowdown = in.Number("SPEED", "MAX_SLOWDOWN", "3000");
    p.minSlowdown = in.Number("SPEED", "MIN_SLOWDOWN", "10");
    p.nonlinear = in.Number("SPEED", "NONLINEAR ", "5");

    // The fragment starts on and is turned off by any of the four values that StrtodWhole rejects
    // or that is not finite. A missing key yields the text "n/a".
    p.fragmentOn = true;
    const char* fragmentKeys[4] = {"CENTER_LAT", "CENTER_LON", "ARC_WIDTH", "ARC_HEIGHT"};
    double* fragmentValues[4] = {&p.centerLat, &p.centerLon, &p.arcWidth, &p.arcHeight};
    for (int i = 0; i < 4; ++i) {
        if (!globeview::StrtodWhole(in.Text("FRAGMENT", fragmentKeys[i], "n/a"), *fragmentValues[i]) ||
            !std::isfinite(*fragmentValues[i]))
            p.fragmentOn = false;
    }
    p.clearColor = ParseRgb(in.Text("FRAGMENT", "CLEAR_COLOR", "0,0,0"));

    p.radius = in.Number("GLOBE", "RADIUS", "6000") * 1000;
    p.lat = in.Number("GLOBE", "LAT", "01");
    p.lon = in.Number("GLOBE", "LON", "01");
    p.dist = in.Number("GLOBE", "DIST", "15000") * 1000;
    p.distMin = in.Number("GLOBE", "DIST_MIN", "1000") * 1000;
    p.distMax = in.Number("GLOBE", "DIST_MAX", "40000") * 1000;
    p.labelVanishDist = in.Number("GLOBE", "LABEL_VANISH_DIST", "999999") * 1000;
    p.grid = in.Switch("GLOBE", "GRID", "0");
    p.labels = in.Switch("GLOBE", "LABELS", "0");
    p.shadow = in.Switch("GLOBE", "SHADOW", "0");
    p.shadowRelativeScreen = in.Switch("GLOBE", "SHADOW_RELATIVE_SCREEN", "1");
    p.freeMotion = in.Switch("GLOBE", "FREE_MOTION", "0");
    p.status = in.Text("GLOBE", "STATUS", "Planet status string");

    p.scales = in.Text("FILES", "SCALES", "");
    p.labelSet = in.Text("FILES", "LB_SET", "");
    p.user1 = in.Text("FILES", "USER1", "");
    p.user2 = in.Text("FILES", "USER2", "");
    p.labelStyle = in.Text("FILES", "LABEL_STYLE", "");
    p.iconStyle = in.Text("FILES", "ICON_STYLE", "");
    p.userIconStyle = in.Text("FILES", "USER_ICON_STYLE", "Labels\\user.txt");
    p.lineStyle = in.Text("FILES", "LINE_STYLE", "");
    p.fillStyle = in.Text("FILES", "AREA_FILL_STYLE", "");
    p.gazetteer = in.Text("FILES", "GAZETTER", "");
    p.preferences = in.Text("FILES", "PREFERENCES", "");

    p.gridColor = ParseRgb(in.Text("GRID", "BASE_COLOR", "231, 231, 231"));
    p.gridSpecColor = ParseRgb(in.Text("GRID", "SPEC_COLOR", "231, 255, 231"));
    p.gridSpecColor1 = ParseRgb(in.Text("GRID", "SPEC_COLOR_1", "231, 255, 231"));
    p.latBelts = globeview::Atoi(in.Text("GRID", "LAT_BELTS", "5"));
    p.lonQuadBelts = globeview::Atoi(in.Text("GRID", "LON_QUAD_BELTS", "5"));
    p.isTropic = in.Switch("GRID", "IS_TROPIC", "0");

    // Each of the first 32 characters of ON sets one layer. Any character but '0' turns its layer
    // on, and positions past the end of the string are off. The default "100000" turns on layer 0
    // only.
    std::string on = in.Text("LAYERSET", "ON", "100000");
    for (int i = 0; i < 32; ++i)
        p.layerSetOn[i] = size_t(i) < on.size() && on[size_t(i)] != '0';

    // The check runs on the scaled value, so RADIUS 0 or -5 becomes 6000000.
    if (!std::isfinite(p.radius) || p.radius <= 0) {
        globeview::ReportProblem(path, "RADIUS is not a distance above 0; the default applies");
        p.radius = 6000000;
    }
    // Example: DIST_MIN 5000 and DIST_MAX 4000 scale to 5000000 and 4000000. The maximum is not
    // above the minimum, so both revert to 1000000 and 40000000. p.dist is not checked against
    // this range.
    if (!std::isfinite(p.distMin) || !std::isfinite(p.distMax) || p.distMin <= 0 || p.distMax <= p.distMin) {
        globeview::ReportProblem(path, "DIST_MIN and DIST_MAX do not make a range above 0; the defaults apply");
        p.distMin = 1000000;
        p.distMax = 40000000;
    }
    return p;
}

// Keeps the text after the last '\\', '/' or ':'. For example, "C:\\maps\\earth.prj" gives
// "earth.prj", and a trailing "." or ".." gives an empty string.
std::string LastPathElement(const std::string& name)
{
    size_t cut = name.find_last_of("\\/:");
    std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
    if (last == "." || last == "..")
        return {};
    return last;
}

// Example: "maps/earth.prj" gives "earth_U1.LBV". A dot at position 0 is kept, so ".prj" gives
// ".prj_U1.LBV". Dots in directory names never count, because only the last path element is
// searched.
std::string DerivedUserLabelFileName(const std::string& projectFile)
{
    std::string base = LastPathElement(projectFile);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0)
        base.erase(dot);
    return base + "_U1.LBV";
}
