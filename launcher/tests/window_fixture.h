// Script windows on the headless screen: an interpreter with recorded dialogs, the fake clock, and
// the form layer's timers behind the stopwatches.
#pragma once

#include "launcher/interpreter.h"
#include "launcher/interval_timer.h"
#include "launcher/launcher_language.h"
#include "launcher/main_form.h"
#include "launcher/script_window.h"
#include "launcher/scroll_list.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/test_machine.h"
#include "platform/user_headless.h"
#include "platform/vcl/dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startFolder = std::filesystem::current_path();
        user::headless::Start(1024, 300); // wide for percentages of 1024, low for fast full-screen windows
        launcher::InstallFormTimerFactory();
        interpreter = std::make_unique<launcher::TInterpreter>(dialogs);
        launcher::AddLauncherLanguage(*interpreter);
        interpreter->OnQueryTerminated = [] { return Application->Terminated(); };
        // Exception boxes and other form-layer dialogs are recorded too.
        SetModalAnswerer([this](const TModalDialogInfo& info) {
            boxes.push_back(info.text);
            return info.defaultButton;
        });
    }
    void TearDown() override
    {
        // The launcher moves into its program folder; the scratch folders go with the test.
        std::filesystem::current_path(startFolder);
        interpreter.reset();
        SetModalAnswerer(nullptr);
        ResetApplication();
        launcher::SetIntervalTimerFactory(nullptr);
        user::headless::Stop();
    }

    void Load(const std::string& script) { interpreter->LoadFromText(script); }
    bool Run(const std::string& name) { return interpreter->Run(interpreter->FindProcedure(name), true); }
    template <class T> T* Object(const std::string& name) { return dynamic_cast<T*>(interpreter->Find(name)); }
    launcher::TWindow* Window(const std::string& name) { return Object<launcher::TWindow>(name); }
    launcher::TSprite* Sprite(const std::string& name) { return Object<launcher::TSprite>(name); }
    std::vector<std::string> Texts() const { return dialogs.Texts(); }
    // Pumps and moves the fake clock on.
    void Advance(uint64_t ms) { user::headless::Advance(ms); }

    std::filesystem::path startFolder;
    TestMachine machine;
    launcher::RecordingDialogs dialogs;
    std::unique_ptr<launcher::TInterpreter> interpreter;
    std::vector<std::string> boxes;
};
