// Reading the user-label style file.
#include "globeview/user_label_styles.h"

#include "globeview/parse_rgb.h"
#include "globeview/text_numbers.h"
#include "platform/profile.h"

#include <optional>

// The low byte is always 0x55 and the byte above it is 0x30 plus index, so index 2 gives 0x55 +
// 0x32 * 256 = 12885.
int UserLabelStyleCode(int index) { return 0x55 + (0x30 + index) * 256; }

UserLabelStyle DefaultUserLabelStyle()
{
    UserLabelStyle style;
    style.name = "Default";
    style.font = "Arial";
    style.style = 0;
    style.size = 12;
    style.colour = RGB(255, 255, 255);
    return style;
}

UserLabelStyleFile ReadUserLabelStyleFile(const std::string& path)
{
    // With an empty path no snapshot is opened and every lookup returns its default, so the result
    // is IDENT_SIZE 0.0004, ICON_START 1 and the single Default style.
    std::optional<profile::Snapshot> in;
    if (!path.empty())
        in.emplace(path);
    auto text = [&in](const std::string& section, const char* key, const char* defaultValue) {
        if (!in)
            return std::string(defaultValue);
        char buffer[256];
        in->GetString(section.c_str(), key, defaultValue, buffer, sizeof buffer);
        return std::string(buffer);
    };

    UserLabelStyleFile file;
    file.identSize = globeview::Atof(text("USERMISC", "IDENT_SIZE", "0.0004"));
    file.iconStart = globeview::Atoi(text("USERICONS", "ICON_START", "1"));
    // Sections are read in order from USERLABELSTYLE0, and the first one whose NAME is missing or
    // "*" ends the list, so a missing USERLABELSTYLE2 hides USERLABELSTYLE3 and every later
    // section.
    for (int i = 0; i < kMaxUserLabelStyles; ++i) {
        const std::string section = "USERLABELSTYLE" + std::to_string(i);
        std::string name = text(section, "NAME", "*");
        if (name == "*")
            break;
        UserLabelStyle style;
        style.name = name;
        style.colour = ParseRgb(text(section, "RGB", "*"));
        style.font = text(section, "FONT", "Arial");
        style.style = globeview::Atoi(text(section, "STYLE", "0"));
        style.size = globeview::Atoi(text(section, "SIZE", "12"));
        style.code[1] = char('0' + i);
        file.styles.push_back(std::move(style));
    }
    // The list is never empty on return: a file with no named section gets the Default style.
    if (file.styles.empty())
        file.styles.push_back(DefaultUserLabelStyle());
    return file;
}

int ClampUserLabelStyleIndex(int index, size_t styleCount)
{
    // Any index outside [0, styleCount) falls back to 0, for example 5 with 3 styles, or -1; with
    // no styles the result is still 0.
    return index >= 0 && size_t(index) < styleCount ? index : 0;
}
