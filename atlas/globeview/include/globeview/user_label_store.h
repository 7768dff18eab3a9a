// The user's own labels of one globe view: the two user volumes (USER1 from the save folder, which
// the user changes, and the project's read-only USER2), the user-label styles with the label size
// and first icon, the add-label mode, and the one routine that writes USER1 back.
//
// Every change to USER1 is saved at once. A failed save keeps the labels in memory, to be written
// again at the next change, the next load or the store's release, and is told once in a message
// box naming the file and the system's reason. A file that did not read when it was loaded is first
// moved aside, never overwritten.
#pragma once

#include "globeview/library_handles.h"
#include "globeview/user_label_styles.h"

#include <array>
#include <string>
#include <vector>

class UserLabelStore {
public:
    UserLabelStore() = default;
    UserLabelStore(const UserLabelStore&) = delete;
    UserLabelStore& operator=(const UserLabelStore&) = delete;

    // Takes the styles, IDENT_SIZE and ICON_START of a style file (resolved path; empty for none).
    void ReadStyles(const std::string& path);
    // Enters the user-label styles into a font style volume (nothing without one).
    void RegisterStyles(FontStyleVolume* fontStyles) const;

    // Replaces both volumes (resolved paths): USER1 is read, or an empty volume for a file that is
    // missing or damaged (an empty path: an empty volume never saved); USER2 only when named.
    // Labels a failed save left in memory are written first.
    void Load(const std::string& user1Path, const std::string& user2Path);
    // Saves what a failed save left, then frees both volumes.
    void Release();

    // Adds a label to USER1 at a point (radians) and saves; false without USER1 or when the volume
    // refuses the label. The comment is cut to 1023 characters.
    bool Add(int icon, int styleIndex, const std::string& name, const std::string& comment, double lon, double lat);
    // Stores label `number` anew at its position: the new label goes in first and the old one
    // goes only when that worked, then the volume is saved once. False, and no change, otherwise.
    bool Change(int number, int icon, int styleIndex, const std::string& name, const std::string& comment);
    bool Delete(int number);
    // Writes USER1 to its file (temporary file, then rename); true when the file holds the labels.
    bool Save();

    // The number of labels in USER1, -1 without one.
    int Count() const;
    // Both volumes, as the label drawing takes them.
    std::array<LabelVolume*, 2> Volumes() const { return {userVolumes[0].get(), userVolumes[1].get()}; }
    bool Unsaved() const { return user1Unsaved_; }
    const std::string& File() const { return user1Path_; }

    globeview::LabelVolumeHandle userVolumes[2];
    BOOL addUserLabelMode = FALSE;
    std::vector<UserLabelStyle> userLabelStyles{DefaultUserLabelStyle()};
    double identSize = 0.0004;
    int32_t iconStart = 1;

private:
    // Adds to USER1 without saving; false when there is no volume or it refuses the label.
    bool AddToVolume(int icon, int styleIndex, const std::string& name, const std::string& comment, double lon,
                     double lat);

    std::string user1Path_;     // where USER1 is read from and written to
    bool user1Unsaved_ = false; // a save failed: the file is behind the volume
    bool user1Damaged_ = false; // the file did not read: it is moved aside before the first save
    bool saveFailureTold_ = false;
};
