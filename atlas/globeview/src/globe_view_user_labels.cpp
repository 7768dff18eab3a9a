// The user's own labels: the style file, adding, changing and deleting labels of the first user
// volume, and the one routine that writes that volume back to the save folder.
#include "globeview/globe_view_core.h"

#include "globeview/diagnostics.h"
#include "globeview/globe_view_host.h"
#include "platform/files.h"
#include "platform/path_mapper.h"
#include "platform/winerror.h"

#include <cstdio>

namespace {

constexpr size_t kMaxComment = 1023;

// Whether the failed-save message box was shown in this run.
bool& SaveFailureTold()
{
    static bool told = false;
    return told;
}

} // namespace

void ResetUserLabelSaveNotice() { SaveFailureTold() = false; }

void GlobeViewCore::ReadUserLabelStyles(const std::string& fileName)
{
    std::string path = fileName.empty() ? std::string() : GetGlobeViewHost().ResolvePath(fileName);
    UserLabelStyleFile file = ReadUserLabelStyleFile(path);
    userLabelStyles = std::move(file.styles);
    identSize = file.identSize;
    iconStart = file.iconStart;
}

void GlobeViewCore::RegisterUserLabelStyles()
{
    FontStyleVolume* fontStyles = scene.fontStyles.get();
    if (!fontStyles)
        return;
    for (size_t i = 0; i < userLabelStyles.size(); ++i) {
        const UserLabelStyle& style = userLabelStyles[i];
        zeqlibFontStyleVolumeAddFontStyle(fontStyles, style.font.c_str(), style.size, style.style, style.colour, 0,
                                          UserLabelStyleCode(int(i)));
    }
}

void GlobeViewCore::LoadUserLabelVolume(const std::string& path)
{
    user1Path_ = path;
    user1Unsaved_ = false;
    user1Damaged_ = false;
    if (!path.empty())
        userVolumes[0] = zeqlibLabelVolumeCreate(path.c_str());
    if (!userVolumes[0]) {
        // A file that is there but does not read holds the user's labels all the same: it is kept
        // until the first save moves it aside.
        user1Damaged_ = !path.empty() && files::Exists(path);
        if (user1Damaged_)
            globeview::ReportProblem(path, "the user label file does not read; starting with no user labels");
        userVolumes[0] = zeqlibLabelVolumeCreate(nullptr);
    }
}

bool GlobeViewCore::AddUserLabelToVolume(int icon, int styleIndex, const std::string& name, const std::string& comment,
                                         double lon, double lat)
{
    LabelVolume* volume = userVolumes[0];
    if (!volume)
        return false;
    const int style = ClampUserLabelStyleIndex(styleIndex, userLabelStyles.size());
    const std::string cut = comment.substr(0, kMaxComment);
    const char* strings[5] = {"info_tmpl_user.htm", "UserString1", "UserString2", "UserString3", cut.c_str()};
    const long longs[2] = {style, icon};
    return zeqlibLabelVolumeAddLabel(volume, lat, lon, identSize, 1, icon, 5, UserLabelStyleCode(style), name.c_str(),
                                     5, strings, 2, longs, 0, nullptr) == 0;
}

BOOL GlobeViewCore::AddUserLabel(int icon, int styleIndex, const std::string& name, const std::string& comment,
                                 double lon, double lat)
{
    if (!AddUserLabelToVolume(icon, styleIndex, name, comment, lon, lat))
        return FALSE;
    SaveUserLabels();
    Redraw();
    return TRUE;
}

BOOL GlobeViewCore::ChangeUserLabel(int number, int icon, int styleIndex, const std::string& name,
                                    const std::string& comment)
{
    LabelVolume* volume = userVolumes[0];
    if (!volume || number < 1 || number > zeqlibLabelVolumeGetLabelsNumber(volume))
        return FALSE;
    const double lat = zeqlibLabelGetObjectLat(volume, number);
    const double lon = zeqlibLabelGetObjectLon(volume, number);
    // The new label goes in before the old one goes: a refused label loses nothing.
    if (!AddUserLabelToVolume(icon, styleIndex, name, comment, lon, lat))
        return FALSE;
    zeqlibLabelVolumeRemoveLabel(volume, number);
    SaveUserLabels();
    Redraw();
    return TRUE;
}

BOOL GlobeViewCore::DeleteUserLabel(int number)
{
    LabelVolume* volume = userVolumes[0];
    if (!volume || !zeqlibLabelVolumeRemoveLabel(volume, number))
        return FALSE;
    SaveUserLabels();
    Redraw();
    return TRUE;
}

bool GlobeViewCore::SaveUserLabels()
{
    LabelVolume* volume = userVolumes[0];
    if (!volume || user1Path_.empty())
        return false;
    GlobeViewHost& host = GetGlobeViewHost();
    user1Unsaved_ = true;
    DWORD error = ERROR_SUCCESS;
    if (user1Damaged_) {
        std::string native = paths::MapPath(user1Path_);
        std::string kept = native.empty() || !files::Exists(user1Path_) ? std::string() : files::MoveAside(native);
        if (!kept.empty()) {
            user1Damaged_ = false;
            host.ShowMessage("The user label file " + user1Path_ + " could not be read. It has been kept as " +
                             paths::FromNative(kept) + ".");
        } else if (!files::Exists(user1Path_)) {
            user1Damaged_ = false; // gone meanwhile: nothing left to keep
        } else {
            error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_ACCESS_DENIED;
        }
    }
    if (!user1Damaged_) {
        SetLastError(ERROR_SUCCESS);
        if (zeqlibLabelVolumeSave(volume, user1Path_.c_str())) {
            user1Unsaved_ = false;
            return true;
        }
        error = GetLastError();
    }
    globeview::ReportProblem(user1Path_, "the user labels could not be saved");
    if (!SaveFailureTold()) {
        SaveFailureTold() = true;
        std::string reason = SystemErrorText(error);
        host.ShowMessage("The user labels could not be saved to " + user1Path_ + "." +
                         (reason.empty() ? std::string() : "\n" + reason) +
                         "\nThey are kept and will be saved again with the next change.");
    }
    return false;
}
