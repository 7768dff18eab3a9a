// The user's own labels: the style file, adding, changing and deleting labels of the first user
// volume, and the one routine that writes that volume back to the save folder.
#include "globeview/user_label_store.h"

#include "globeview/diagnostics.h"
#include "globeview/globe_view_host.h"
#include "platform/files.h"
#include "platform/path_mapper.h"
#include "platform/winerror.h"

namespace {

// Comments are cut to this many characters before they are stored.
constexpr size_t kMaxComment = 1023;

} // namespace

void UserLabelStore::ReadStyles(const std::string& path)
{
    UserLabelStyleFile file = ReadUserLabelStyleFile(path);
    userLabelStyles = std::move(file.styles);
    identSize = file.identSize;
    iconStart = file.iconStart;
}

// Each style is added under the code derived from its index, so style i maps to
// UserLabelStyleCode(i); a null volume does nothing.
void UserLabelStore::RegisterStyles(FontStyleVolume* fontStyles) const
{
    if (!fontStyles)
        return;
    for (size_t i = 0; i < userLabelStyles.size(); ++i) {
        const UserLabelStyle& style = userLabelStyles[i];
        zeqlibFontStyleVolumeAddFontStyle(fontStyles, style.font.c_str(), style.size, style.style, style.colour, 0,
                                          UserLabelStyleCode(int(i)));
    }
}

void UserLabelStore::Release()
{
    // Pending changes are saved before the volumes are dropped.
    if (user1Unsaved_)
        Save();
    for (globeview::LabelVolumeHandle& volume : userVolumes)
        volume.reset();
}

void UserLabelStore::Load(const std::string& user1Path, const std::string& user2Path)
{
    // Release runs before user1Path_ changes, so pending labels are saved to the old path, not the
    // new one.
    Release();
    user1Path_ = user1Path;
    user1Unsaved_ = false;
    user1Damaged_ = false;
    if (!user1Path.empty()) {
        // Clearing the error first makes GetLastError below describe this create call only.
        SetLastError(ERROR_SUCCESS);
        userVolumes[0].reset(zeqlibLabelVolumeCreate(user1Path.c_str()));
    }
    if (!userVolumes[0]) {
        // A file that is there but does not read holds the user's labels all the same: it is kept
        // until the first save moves it aside. Whether it is there is what the failed read says:
        // looking the path up again would search a missing file's folders a second time.
        const DWORD error = GetLastError();
        // Only errors other than a missing file, folder or drive mark the file damaged, e.g.
        // ERROR_ACCESS_DENIED does.
        user1Damaged_ = !user1Path.empty() && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
                        error != ERROR_INVALID_DRIVE;
        if (user1Damaged_)
            globeview::ReportProblem(user1Path, "the user label file does not read; starting with no user labels");
        // A volume created from no file stands in, so labels can still be added.
        userVolumes[0].reset(zeqlibLabelVolumeCreate(nullptr));
    }
    if (!user2Path.empty())
        userVolumes[1].reset(zeqlibLabelVolumeCreate(user2Path.c_str()));
}

int UserLabelStore::Count() const
{
    // Returns -1 when no first volume exists.
    return userVolumes[0] ? zeqlibLabelVolumeGetLabelsNumber(userVolumes[0].get()) : -1;
}

bool UserLabelStore::AddToVolume(int icon, int styleIndex, const std::string& name, const std::string& comment,
                                 double lon, double lat)
{
    LabelVolume* volume = userVolumes[0].get();
    if (!volume)
        return false;
    // The style index is clamped to the loaded styles; the comment goes in as the fifth string and
    // style and icon as the two long values. Success means the library returned 0; nothing is
    // saved here.
    const int style = ClampUserLabelStyleIndex(styleIndex, userLabelStyles.size());
    const std::string cut = comment.substr(0, kMaxComment);
    const char* strings[5] = {"info_tmpl_user.htm", "UserString1", "UserString2", "UserString3", cut.c_str()};
    const long longs[2] = {style, icon};
    return zeqlibLabelVolumeAddLabel(volume, lat, lon, identSize, 1, icon, 5, UserLabelStyleCode(style), name.c_str(),
                                     5, strings, 2, longs, 0, nullptr) == 0;
}

bool UserLabelStore::Add(int icon, int styleIndex, const std::string& name, const std::string& comment, double lon,
                         double lat)
{
    if (!AddToVolume(icon, styleIndex, name, comment, lon, lat))
        return false;
    // A failed save still returns true: the label is in the volume, user1Unsaved_ stays set and a
    // later save or Release retries.
    Save();
    return true;
}

bool UserLabelStore::Change(int number, int icon, int styleIndex, const std::string& name, const std::string& comment)
{
    LabelVolume* volume = userVolumes[0].get();
    // Label numbers start at 1.
    if (!volume || number < 1 || number > zeqlibLabelVolumeGetLabelsNumber(volume))
        return false;
    const double lat = zeqlibLabelGetObjectLat(volume, number);
    const double lon = zeqlibLabelGetObjectLon(volume, number);
    // The new label goes in before the old one goes: a refused label loses nothing.
    if (!AddToVolume(icon, styleIndex, name, comment, lon, lat))
        return false;
    zeqlibLabelVolumeRemoveLabel(volume, number);
    Save();
    return true;
}

bool UserLabelStore::Delete(int number)
{
    LabelVolume* volume = userVolumes[0].get();
    // Succeeds only when the library reports the label removed; the change is then saved.
    if (!volume || !zeqlibLabelVolumeRemoveLabel(volume, number))
        return false;
    Save();
    return true;
}

bool UserLabelStore::Save()
{
    LabelVolume* volume = userVolumes[0].get();
    if (!volume || user1Path_.empty())
        return false;
    GlobeViewHost& host = GetGlobeViewHost();
    // Marked unsaved first, so every failure path below leaves the flag set for the next attempt.
    user1Unsaved_ = true;
    DWORD error = ERROR_SUCCESS;
    // An unreadable file is moved aside before the first save so the save does not overwrite it;
    // if it cannot be moved and still exists, no save is attempted and the error is kept.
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
    // The problem is reported on every failure, but the message box appears only once, as nothing
    // shown here clears saveFailureTold_.
    if (!saveFailureTold_) {
        saveFailureTold_ = true;
        std::string reason = SystemErrorText(error);
        host.ShowMessage("The user labels could not be saved to " + user1Path_ + "." +
                         (reason.empty() ? std::string() : "\n" + reason) +
                         "\nThey are kept and will be saved again with the next change.");
    }
    return false;
}
