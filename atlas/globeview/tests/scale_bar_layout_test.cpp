// The scale bar's step choice and label texts.
#include "globeview/scale_bar_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ScaleBarStep, ChoosesAMultipleOfAPowerOfTen)
{
    struct Case {
        double length;
        double step;
        int count;
    };
    // Every expected step is 1, 2.5 or 5 times a power of ten; for example, a length of 151
    // expects step 50 drawn 3 times, while 150 drops to 2.
    const Case cases[] = {
        {151, 50, 3}, {150, 50, 2}, {93.85, 25, 3}, {500, 100, 4},  {6, 2.5, 2}, {1, 0.5, 2},    {2, 0.5, 3},
        {3, 1, 2},    {4, 1, 3},    {7.5, 2.5, 2},  {9.99, 2.5, 3}, {10, 5, 2},  {1234, 500, 2},
    };
    for (const Case& c : cases) {
        auto s = ChooseScaleBarStep(c.length);
        ASSERT_TRUE(s) << c.length;
        EXPECT_NEAR(s->step, c.step, 1e-9) << c.length;
        EXPECT_EQ(s->count, c.count) << c.length;
    }
    // Zero, negative, NaN and infinite lengths yield no step.
    for (double bad : {0.0, -3.0, double(NAN), double(INFINITY)})
        EXPECT_FALSE(ChooseScaleBarStep(bad)) << bad;
}

TEST(ScaleBarStep, LabelsShowTheExactMultiples)
{
    struct Case {
        double value;
        const char* text;
    };
    // 3 * 0.1 * 2.5 is not exactly 0.75 in binary, so the formatter must hide that error; 1e6 must
    // print without an exponent.
    const Case cases[] = {{50, "50"},      {150, "150"},     {2.5, "2.5"},
                          {5, "5"},        {0.25, "0.25"},   {0.75, "0.75"},
                          {7.5, "7.5"},    {0.005, "0.005"}, {3 * 0.1 * 2.5, "0.75"},
                          {1e6, "1000000"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatScaleNumber(c.value), c.text) << c.value;
}

} // namespace
