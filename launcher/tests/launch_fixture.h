// A script fixture for launching: the CD on drive D:, a Start menu and a search root in scratch
// folders, a spawner that records what it was asked to start, and recorded cursor changes.
#pragma once

#include "script_fixture.h"

#include "launcher/app_launch.h"
#include "launcher/script_paths.h"

#include "platform/path_mapper.h"
#include "platform/shell.h"

#include <filesystem>
#include <fstream>

class RecordingSpawner final : public shell::Executor {
public:
    intptr_t Execute(const shell::ExecuteRequest& request) override
    {
        requests.push_back(request);
        return result;
    }
    std::vector<shell::ExecuteRequest> requests;
    intptr_t result = 42; // started
};

class LaunchTest : public ScriptTest {
protected:
    LaunchTest()
    {
        cd = machine.root() + "/cd";
        disk = machine.root() + "/disk";
        startMenu = machine.root() + "/xdg/applications";
        for (const std::string& folder : {cd, disk, startMenu})
            std::filesystem::create_directories(folder);
        paths::SetDrive('D', cd);
        oldXdg = getenv("XDG_DATA_HOME") ? std::optional<std::string>(getenv("XDG_DATA_HOME")) : std::nullopt;
        setenv("XDG_DATA_HOME", (machine.root() + "/xdg").c_str(), 1);
        launcher::SetLauncherExePath("D:\\LAUNCHER.EXE");
        saved = launcher::Launching();
        launcher::Launching().searchRoots = {disk};
        launcher::Launching().setWindowsCursor = [this](launcher::LaunchCursor c) { cursors.push_back(c); };
        shell::SetExecutor(&spawner);
        interpreter.OnClose = [this](launcher::TInterpreter&) { closed = true; };
    }
    ~LaunchTest() override
    {
        shell::SetExecutor(nullptr);
        launcher::Launching() = saved;
        paths::ResetDrives();
        if (oldXdg)
            setenv("XDG_DATA_HOME", oldXdg->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

    // Creates a file (native path), with its folders.
    static std::string Touch(const std::string& path, const std::string& content = "x")
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::string cd, disk, startMenu;
    RecordingSpawner spawner;
    std::vector<launcher::LaunchCursor> cursors;
    bool closed = false; // the launcher was told to close

private:
    std::optional<std::string> oldXdg;
    launcher::LaunchEnvironment saved;
};
