// The simulated plug-in's scenario text.
#include "SimScenario.h"
#include <gtest/gtest.h>

// Puts one test line at a time under an adapter line, since parsed tests belong to an adapter, and
// checks the three numbers SimScenario::Parse takes from it. Colons separate the fields, and one
// that is missing or empty reads as 0.
TEST(SimScenarioTest, TestLinesGiveNameResultAndDuration)
{
    struct Case {
        const char* line;
        int name;
        int result;
        int duration;
    } cases[] = {
        { "test=7:9:400", 7, 9, 400 },
        { "test=7:0x80000017", 7, static_cast<int>(0x80000017u), 0 },
        { "test=8", 8, 0, 0 },
        { "test=:5", 0, 5, 0 },
        { "test=", 0, 0, 0 },   // no value: every answer is 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SimScenario scenario = SimScenario::Parse(std::string("adapter=A\n") + c.line + "\n");
        ASSERT_EQ(1u, scenario.adapters.size());
        ASSERT_EQ(1u, scenario.adapters[0].tests.size());
        EXPECT_EQ(c.name, scenario.adapters[0].tests[0].nameResult);
        // The result may be written in hexadecimal; 0x80000017 has its top bit set and so compares
        // as a negative int.
        EXPECT_EQ(c.result, scenario.adapters[0].tests[0].runResult);
        EXPECT_EQ(c.duration, scenario.adapters[0].tests[0].durationMs);
    }
}
