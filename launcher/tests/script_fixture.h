// A loaded interpreter with a recording dialog service and a scratch machine folder.
#pragma once

#include "launcher/interpreter.h"
#include "launcher/launcher_language.h"

#include "platform/test_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ScriptTest : public ::testing::Test {
protected:
    ScriptTest() : interpreter(dialogs) { launcher::AddLauncherLanguage(interpreter); }

    void Load(const std::string& script) { interpreter.LoadFromText(script); }
    // Runs a procedure by name as an outermost run (as an event would).
    bool RunProc(const std::string& name) { return interpreter.Run(interpreter.FindProcedure(name), true); }
    std::vector<std::string> Texts() const { return dialogs.Texts(); }
    int32_t Number(const std::string& name)
    {
        auto* v = dynamic_cast<launcher::TNumericVariable*>(interpreter.Find(name));
        EXPECT_NE(v, nullptr) << name;
        return v ? v->Value : 0;
    }
    std::string String(const std::string& name)
    {
        auto* v = dynamic_cast<launcher::TStringVariable*>(interpreter.Find(name));
        EXPECT_NE(v, nullptr) << name;
        return v ? v->Value : std::string();
    }

    TestMachine machine;
    launcher::RecordingDialogs dialogs;
    launcher::TInterpreter interpreter;
};
