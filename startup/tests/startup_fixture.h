// Shared set-up of the start-up programs' form tests: a scratch machine, a program folder, the
// headless screen and an answerer that records every modal dialog.
#pragma once

#include "platform/path_mapper.h"
#include "platform/profile.h"
#include "platform/test_machine.h"
#include "platform/testing/wait.h"
#include "platform/user_headless.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        paths::ResetDrives();
        std::filesystem::create_directories(programDir());
        user::headless::Start(1024, 768);
        AnswerDialogs();
    }
    // Dialogs are recorded in `dialogs` and answered from `answers`, else with their default button.
    void AnswerDialogs()
    {
        SetModalAnswerer([this](const TModalDialogInfo& info) {
            dialogs.push_back(info);
            if (onDialog)
                onDialog(info);
            if (answers.empty())
                return info.defaultButton;
            std::string name = answers.front();
            answers.pop_front();
            if (name == "close box")
                return -1;
            for (size_t i = 0; i < info.buttons.size(); ++i)
                if (ButtonName(info.buttons[i]) == name)
                    return int(i);
            ADD_FAILURE() << "no button " << name;
            return -1;
        });
    }
    // Frees the last run's forms for the next run of the same test; dialogs stay answered.
    void NextRun()
    {
        ResetApplication();
        AnswerDialogs();
    }
    void TearDown() override
    {
        SetModalAnswerer(nullptr);
        ResetApplication();
        user::headless::Stop();
        paths::ResetDrives();
    }

    std::string programDir() const { return machine.dataDir() + "/program"; }
    void WriteProgramFile(const std::string& name, const std::string& content) const
    {
        std::ofstream(programDir() + "/" + name, std::ios::binary) << content;
    }
    std::string ReadIni(const std::string& file, const std::string& section, const std::string& key) const
    {
        char buffer[256] = {};
        GetPrivateProfileStringA(section.c_str(), key.c_str(), "<none>", buffer, sizeof buffer,
                                 (programDir() + "/" + file).c_str());
        return buffer;
    }
    // Places the recording helper under a name; its starts are appended to recordFile().
    void PlaceRecorder(const std::string& path) const
    {
        // Unlinked first: a copy still running from an earlier case keeps the old file busy.
        std::filesystem::remove(path);
        std::filesystem::copy_file(START_RECORDER_PATH, path);
        ::setenv("START_RECORD_OUT", recordFile().c_str(), 1);
    }
    std::string recordFile() const { return machine.root() + "/starts.txt"; }
    // The recorded starts, once `expected` have arrived and every program started has ended (each
    // records itself before it ends, so no start made so far is missing), or a few seconds have passed.
    std::vector<std::string> Starts(size_t expected) const
    {
        auto read = [this] {
            std::vector<std::string> lines;
            std::ifstream in(recordFile());
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            return lines;
        };
        testing_support::WaitUntil([&] { return read().size() >= expected && !testing_support::ChildProcessRunning(); });
        return read();
    }

    TestMachine machine;
    std::vector<TModalDialogInfo> dialogs;
    std::deque<std::string> answers;
    std::function<void(const TModalDialogInfo&)> onDialog;
};
