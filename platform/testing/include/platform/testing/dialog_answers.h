// The run mode answering modal dialogs for the length of a scope, as ATLAS_DIALOG_ANSWERS and
// ATLAS_DIALOG_LOG make it do for a program: for tests of code that asks a dialog. Needs
// platform_user.
#pragma once

#include "platform/run_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

class DialogAnswers {
public:
    // `answers`: button names, taken in order (a dialog whose answer names none of its buttons, or
    // that finds none left, takes its default button). `log`: the file each dialog is logged into as
    // one JSON line; empty for none.
    explicit DialogAnswers(std::vector<std::string> answers, std::string log = {})
    {
        user::runmode::Settings settings;
        settings.program = "test";
        settings.answers = std::move(answers);
        settings.answersGiven = true;
        settings.dialogLog = std::move(log);
        std::string error;
        EXPECT_EQ(user::runmode::Begin(settings, &error), 0) << error;
    }
    ~DialogAnswers() { user::runmode::End(); }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;
};

} // namespace testing_support
