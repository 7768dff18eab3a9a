/*
 * Checks that SHGetSpecialFolderPathA maps CSIDL_STARTMENU to the user's applications folder under
 * the XDG data home. Each block holds its ScopedEnv settings for its own length, covering an
 * absolute data home, a relative one that falls back to HOME, and neither being usable.
 */
#include "platform/shell_folders.h"
#include "shell_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using shelltest::ScopedEnv;

TEST(SpecialFolder, StartMenuIsTheUsersApplicationsFolder)
{
    shelltest::ScratchDir scratch;
    char path[MAX_PATH + 1];
    {
        ScopedEnv data("XDG_DATA_HOME", scratch / "data");
        // With FALSE the path is only computed; the folder is created by the TRUE call below.
        ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_STARTMENU, FALSE));
        EXPECT_EQ(std::string(path), scratch / "data/applications");
        EXPECT_FALSE(std::filesystem::exists(scratch / "data/applications"));
        ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_STARTMENU, TRUE));
        EXPECT_TRUE(std::filesystem::is_directory(scratch / "data/applications"));
    }
    {
        // A relative XDG_DATA_HOME is not to be used; the home's default stands in.
        ScopedEnv data("XDG_DATA_HOME", "relative/data");
        ScopedEnv home("HOME", scratch.path());
        // Falls back to HOME/.local/share.
        ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_STARTMENU, FALSE));
        EXPECT_EQ(std::string(path), scratch / ".local/share/applications");
    }
    {
        ScopedEnv data("XDG_DATA_HOME", "");
        ScopedEnv home("HOME", "");
        // With neither variable usable the call fails and leaves an empty string in the buffer.
        EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_STARTMENU, FALSE));
        EXPECT_EQ(path[0], '\0');
    }
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, 2, FALSE)); // only the Start menu is known
}

} // namespace
