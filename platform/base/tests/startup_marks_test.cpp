// Start-up marks: each stage once, in the order reached, with a clock that does not go back.
#include "platform/startup_marks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(StartupMarks, EachStageIsWrittenOnceInTheOrderReached)
{
    // The file is read from the environment at the first mark of the process: this test's.
    std::string file = (std::filesystem::temp_directory_path() / "startup-marks-test.txt").string();
    std::filesystem::remove(file);
    setenv("ATLAS_STARTUP_MARKS", file.c_str(), 1);
    platform::MarkStartupStage("layout");
    platform::MarkStartupStage("model");
    platform::MarkStartupStage("layout");
    platform::MarkStartupStage(nullptr);
    platform::MarkStartupStage("idle");
    std::ifstream in(file);
    std::vector<std::string> stages;
    std::vector<double> times;
    std::string stage;
    double ms = 0;
    while (in >> stage >> ms) {
        stages.push_back(stage);
        times.push_back(ms);
    }
    std::filesystem::remove(file);
    unsetenv("ATLAS_STARTUP_MARKS");
    EXPECT_EQ(stages, (std::vector<std::string>{"layout", "model", "idle"}));
    ASSERT_EQ(times.size(), 3u);
    EXPECT_GT(times[0], 0.0);
    EXPECT_LE(times[0], times[1]);
    EXPECT_LE(times[1], times[2]);
}

} // namespace
