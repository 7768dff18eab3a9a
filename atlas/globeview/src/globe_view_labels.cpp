// The globe view's label pages and label highlighting.
#include "globeview/globe_view_core.h"

#include "platform/files.h"

#include <cstring>

namespace {

constexpr int kMarkerSize = 16;
// The styles a highlighted group's members are drawn in: the member's own style code moved up.
constexpr int kHighlightCodeOffset = 0x10000;
constexpr COLORREF kHighlightColour = 0x0000FF;

// Reads user string 2 of a label into a 16-byte buffer and gives an empty text when the library
// call returns 0. The last byte is forced to NUL so a full buffer still ends.
std::string Marker(LabelVolume* volume, int number)
{
    char marker[kMarkerSize] = {};
    if (zeqlibLabelGetUserStringValue(volume, number, 2, marker, kMarkerSize) == 0)
        return std::string();
    marker[kMarkerSize - 1] = '\0';
    return marker;
}

// Only exact, case-sensitive matches count; members with any other marker are left out of
// highlighting.
bool IsHighlightMarker(const std::string& marker)
{
    return marker == "&CN" || marker == "&CNA" || marker == "&AN" || marker == "&CNB";
}

} // namespace

std::string GlobeViewCore::BuildLabelInfoPage(LabelVolume* volume, int number) const
{
    GlobeViewHost& host = GetGlobeViewHost();
    // The page resolves template names through the current host and takes its coordinate format
    // from it. The type list is the view's own, read by LoadProjectFiles.
    LabelPageContext context{[&host](const std::string& name) { return host.ResolveHtmlPath(name); },
                             host.DecimalCoordinates(), &layers.labelTypes};
    return ::BuildLabelInfoPage(volume, number, context);
}

std::string GlobeViewCore::BuildUserLabelInfoPage(LabelVolume* volume, int number) const
{
    GlobeViewHost& host = GetGlobeViewHost();
    // The first volume comes from the save folder: its labels name templates of the data only.
    bool saveFolder = volume != nullptr && volume == userLabels.userVolumes[0].get();
    LabelPageContext context{[&host, saveFolder](const std::string& name) {
                                 // For the save-folder volume a template name such as a\b.htm is
                                 // cut to b.htm before resolving; other volumes keep the name as
                                 // stored.
                                 return host.ResolveHtmlPath(saveFolder ? SaveFolderTemplateName(name) : name);
                             },
                             host.DecimalCoordinates(), &layers.labelTypes};
    return ::BuildUserLabelInfoPage(volume, number, context);
}

// Writes the page to the data folder's info.html and sends the info window to infodummy.html. When
// no path comes back or the write fails, the page text goes to the window directly instead.
void GlobeViewCore::ShowLabelInfo(const std::string& page)
{
    GlobeViewHost& host = GetGlobeViewHost();
    std::string file = host.ResolveDataFilePath("HTML\\info.html");
    if (!file.empty() && files::WriteAll(file, page.data(), page.size())) {
        host.NavigateInfoWindow(host.ResolvePath("HTML\\infodummy.html"));
        return;
    }
    host.WriteInfoWindowHtml(page);
}

void GlobeViewCore::ShowPickedLabelInfo(const PickedLabel& label)
{
    if (label.source == PickedLabel::Source::Gazetteer)
        ShowLabelInfo(BuildLabelInfoPage(label.volume, label.number));
    else
        ShowLabelInfo(BuildUserLabelInfoPage(label.volume, label.number));
}

// A label found in the gazetteer shows its own page. Otherwise the id is taken as a label group,
// and each member whose marker is &XF shows its page in turn. Without a gazetteer or a group,
// nothing happens.
void GlobeViewCore::OpenLabelInfo(int labelId)
{
    LabelVolume* gazetteer = scene.gazetteer.get();
    if (!gazetteer)
        return;
    int number = zeqlibLabelVolumeFindNumberOfLabel(gazetteer, labelId);
    if (number != 0) {
        ShowLabelInfo(BuildLabelInfoPage(gazetteer, number));
        return;
    }
    const std::optional<std::vector<int>> members = layers.GroupMembers(labelId);
    if (!members)
        return;
    for (int id : *members) {
        int member = zeqlibLabelVolumeFindNumberOfLabel(gazetteer, id);
        if (member > 0 && Marker(gazetteer, member) == "&XF")
            ShowLabelInfo(BuildLabelInfoPage(gazetteer, member));
    }
}

// A gazetteer label is only remembered as highlightLabel. Any other nonzero id is remembered too.
// When it names a group, each member with a highlight marker gets its font style copied at the
// offset code in kHighlightColour, e.g. code 5 gets a twin at 0x10005. A zero id that is not a
// gazetteer label leaves highlightLabel as it was.
void GlobeViewCore::HighlightLabel(int labelId)
{
    LabelVolume* gazetteer = scene.gazetteer.get();
    FontStyleVolume* fontStyles = scene.fontStyles.get();
    if (gazetteer && zeqlibLabelVolumeFindNumberOfLabel(gazetteer, labelId) != 0) {
        layers.highlightLabel = labelId;
        return;
    }
    if (labelId == 0)
        return;
    layers.highlightLabel = labelId;
    const std::optional<std::vector<int>> members = layers.GroupMembers(labelId);
    if (!members || !gazetteer || !fontStyles)
        return;
    for (int id : *members) {
        int member = zeqlibLabelVolumeFindNumberOfLabel(gazetteer, id);
        // Members not found in the gazetteer, or without a highlight marker, keep their plain
        // style.
        if (member <= 0 || !IsHighlightMarker(Marker(gazetteer, member)))
            continue;
        int code = zeqlibLabelGetObjectFontStyleCode(gazetteer, member);
        FontStyleParams style{};
        // A member with no style code, or one whose parameters the style volume cannot give, is
        // skipped.
        if (code == 0 || !zeqlibFontStyleVolumeGetFontStyleParameters(fontStyles, code, &style))
            continue;
        // Forces the face name to end inside its array before it is handed back to the library.
        style.face[sizeof style.face - 1] = '\0';
        // The library replaces a style of the same code, so highlighting again adds nothing.
        zeqlibFontStyleVolumeAddFontStyle(fontStyles, style.face, style.size, style.styleFlags | 3, kHighlightColour,
                                          style.extra, code + kHighlightCodeOffset);
    }
}
