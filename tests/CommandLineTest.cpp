// kr220diag.exe run as its own process against copies of the simulated
// plug-in: what each command prints as text and as JSON, its exit codes,
// Ctrl+C during a test, and a run beside an open dialog.
#include "ChildDebugger.h"
#include "ChildProcess.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <iterator>
#include <memory>

namespace {

using nlohmann::json;

// Two plug-ins, three adapters: SIMA reports two, SIMB one.
const char SIMA_SCENARIO[] =
    "adapter=Fast One\n"
    "summary=SIM\\0001|Fast One|Rev. B2|00:20:09:00:00:01|0/3/0|0xFEBF0000|C:\\DRV\\SIMNIC.SYS|2.26"
    "|Mon May  1 16:39:22 2000|notice|Driver note\n"
    "test=7:0\ntest=8:0\n"
    "sent=1200\nreceived=3400\n"
    "adapter=Wireless Two\n"
    "summary=SIM\\0002|Wireless Two|Rev. A1|00:20:09:00:00:02\n"
    "test=7:0\ntest=8:9\n"
    "link=0\nsent=5\nreceived=-7\n";
// Only summary item 0 is given, so Third has an instance ID and no other fact. With the plug-in
// list in the order SIMA, SIMB, its single adapter comes out as number 2.
const char SIMB_SCENARIO[] =
    "adapter=Third\n"
    "summary=SIM\\0003\n"
    "test=8:0\n"
    "sent=1\nreceived=2\n";

// kr220diag.exe as a child whose output the test reads; ownConsole gives it a
// console of its own, which Ctrl+C can be sent to; debugged makes this thread
// its debugger (see ChildDebugger).
class CDiagProcess : public ChildProcess {
public:
    // The folder and the program name are joined with nothing between them, so DistFolder() has to
    // end in a path separator. Both flags default to off, which suits a plain run that is only
    // waited for and read.
    explicit CDiagProcess(const std::string& arguments, bool ownConsole = false, bool debugged = false)
        : ChildProcess(DistFolder() + "kr220diag.exe", arguments, ChildOptions { true, ownConsole, debugged })
    {
    }
    // The exit code, or STILL_ACTIVE when the program did not end in time.
    DWORD Wait(DWORD milliseconds = 60000) { return WaitForExit(milliseconds); }
};

// What one finished run left behind: the exit code and the two output streams, kept apart so that
// a test can demand that either of them is empty.
struct DiagResult {
    DWORD exitCode;
    std::string out;
    std::string err;
};

// Runs the program to its end and only then collects the output, so the texts are complete. When
// the program overruns the 60 seconds, exitCode is STILL_ACTIVE (259), which equals none of the
// codes the tests expect, so the hang shows up as a failed comparison.
DiagResult RunDiag(const std::string& arguments)
{
    CDiagProcess process(arguments);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns a DiagResult.
    EXPECT_TRUE(process.Started()) << arguments;
    DWORD exitCode = process.Wait();
    return { exitCode, process.Output(), process.Errors() };
}

// Parses standard output as exactly one JSON document.
json ParseJson(const std::string& text)
{
    // json::parse reads the whole text and throws on anything left over after the first value, so
    // a stray message or a second document on standard output fails the test.
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        ADD_FAILURE() << "not one JSON document: " << e.what() << "\n" << text;
        // A null value lets the caller carry on after the recorded failure: a lookup in a
        // non-const null json makes a null member instead of throwing, and size() of null is 0,
        // which the size assertions then catch.
        return json();
    }
}

// Sets up what the child process will read: the plug-in list in the registry and one scenario file
// per plug-in. Both must be in place before the program starts and stay there until it has ended,
// so the fixture holds them for the whole test.
class CommandLineTest : public ::testing::Test {
protected:
    // Plug-ins are separated by semicolons, and their order fixes the adapter numbers. A later
    // call in the same test gives the list a new value, which the next run of the program then
    // reads.
    void UsePlugins(const std::string& list) { m_key.SetString("nicdlls", list); }
    void SetScenario(const std::string& plugin, const std::string& scenario)
    {
        // Nothing is taken out of the vector before the fixture goes. A test that sets SIMA
        // several times in a loop therefore never has the destructor of an earlier scenario object
        // run between two of its runs.
        m_scenarios.push_back(std::make_unique<SimScenarioFile>(plugin, scenario));
    }
    // The two copies of the simulated plug-in, named with their folder.
    void UseTwoPlugins(const std::string& simA = SIMA_SCENARIO, const std::string& simB = SIMB_SCENARIO)
    {
        // SIMA goes first in the list, so its adapters get the lowest numbers and those of SIMB
        // follow. With the default scenarios this gives 0 Fast One, 1 Wireless Two and 2 Third.
        SetScenario("SIMA", simA);
        SetScenario("SIMB", simB);
        UsePlugins(SimA() + ";" + SimB());
    }
    // The program prints a plug-in as it is named in the list, so the tests build their expected
    // headings from these same two functions.
    static std::string SimA() { return TestFolder() + "SIMA.DLL"; }
    static std::string SimB() { return TestFolder() + "SIMB.DLL"; }

    // The dialog's key: the command-line program reads the dialog's plug-in list.
    ScratchRegistryKey m_key { "SOFTWARE\\kr220dia" };
    // Declared after m_key and so destroyed before it. The unique_ptr keeps each scenario object
    // in one place while the vector grows.
    std::vector<std::unique_ptr<SimScenarioFile>> m_scenarios;
};

} // namespace

// Follows the summary items of a scenario to their labels. Counted from 0 they are instance ID,
// description, adapter version, MAC address, bus position, memory address, image path, driver
// version, last modified, then "notice", which appears in neither output, and at 10 the line
// without a label.
TEST_F(CommandLineTest, ListShowsEveryAdapterWithTheGeneralPagesFacts)
{
    UseTwoPlugins();
    DiagResult text = RunDiag("list");
    EXPECT_EQ(0u, text.exitCode);
    EXPECT_EQ("", text.err);
    // The text is compared as a whole, so it also fixes what is left out. Wireless Two has four
    // summary items and gets no Driver Information group; Third has one and shows neither group
    // nor a description line.
    EXPECT_EQ("Adapter 0: Fast One (" + SimA() + ")\n"
              "  Adapter Instance ID:  SIM\\0001\n"
              "  Description:          Fast One\n"
              "  Driver Information\n"
              "    Image Path:         C:\\DRV\\SIMNIC.SYS\n"
              "    Version:            2.26\n"
              "    Last modified:      Mon May  1 16:39:22 2000\n"
              "                        Driver note\n"
              "  Adapter Information\n"
              "    Bus/Slot/Func:      0/3/0\n"
              "    Memory Address:     0xFEBF0000\n"
              "    MAC Address:        00:20:09:00:00:01\n"
              "    Adapter Version:    Rev. B2\n"
              "Adapter 1: Wireless Two (" + SimA() + ")\n"
              "  Adapter Instance ID:  SIM\\0002\n"
              "  Description:          Wireless Two\n"
              "  Adapter Information\n"
              "    MAC Address:        00:20:09:00:00:02\n"
              "    Adapter Version:    Rev. A1\n"
              "Adapter 2: Third (" + SimB() + ")\n"
              "  Adapter Instance ID:  SIM\\0003\n",
              text.out);

    DiagResult document = RunDiag("list --json");
    EXPECT_EQ(0u, document.exitCode);
    json parsed = ParseJson(document.out);
    EXPECT_EQ("list", parsed["command"]);
    EXPECT_EQ(0, parsed["exitCode"]);
    ASSERT_EQ(3u, parsed["adapters"].size());
    const json& fast = parsed["adapters"][0];
    EXPECT_EQ(0, fast["index"]);
    EXPECT_EQ("Fast One", fast["name"]);
    EXPECT_EQ(SimA(), fast["plugin"]);
    EXPECT_TRUE(fast["error"].is_null());
    // The extra parentheses keep the commas inside the braces from being read as macro arguments.
    // The facts are compared as one object, so an additional key fails the test just as a wrong
    // value does.
    EXPECT_EQ((json { { "instanceId", "SIM\\0001" }, { "description", "Fast One" },
                      { "imagePath", "C:\\DRV\\SIMNIC.SYS" }, { "driverVersion", "2.26" },
                      { "lastModified", "Mon May  1 16:39:22 2000" }, { "copyright", "Driver note" },
                      { "busSlotFunc", "0/3/0" }, { "bus", 0 }, { "device", 3 }, { "function", 0 },
                      { "memoryAddress", "0xFEBF0000" },
                      { "macAddress", "00:20:09:00:00:01" }, { "adapterVersion", "Rev. B2" } }),
              fast["facts"]);
    const json& third = parsed["adapters"][2];
    EXPECT_EQ("Third", third["name"]);
    EXPECT_EQ(SimB(), third["plugin"]);
    EXPECT_EQ("SIM\\0003", third["facts"]["instanceId"]);
    // A fact without a value must be present as null, not absent: third is a const reference, and
    // looking up a key that does not exist through a const json is not allowed.
    EXPECT_TRUE(third["facts"]["macAddress"].is_null());   // not reported
}

// Three decimal numbers with two slashes between them become bus, device and function; other texts
// give three nulls, never a part of the position. 65535 is accepted, while 1234567890 is refused
// although it would fit in 32 bits, so the limit lies below the range of the integer type.
TEST_F(CommandLineTest, ListGivesTheBusPositionAsNumbersWhereItIsOne)
{
    // The json type lets one column hold a number or null. The two never compare equal, so a bus
    // reported as 0 does not pass where null is expected.
    struct Case {
        const char* text;
        json bus;
        json device;
        json function;
    } cases[] = {
        { "3/0/0", 3, 0, 0 },
        { "255/31/7", 255, 31, 7 },
        { "0/65535/65535", 0, 65535, 65535 },
        { "Port_#0002.Hub_#0001", nullptr, nullptr, nullptr },
        { "Not available", nullptr, nullptr, nullptr },
        { "3/0", nullptr, nullptr, nullptr },
        { "3/0/0/1", nullptr, nullptr, nullptr },
        { "3//0", nullptr, nullptr, nullptr },
        { "-1/0/0", nullptr, nullptr, nullptr },
        { "1234567890/0/0", nullptr, nullptr, nullptr },
        { "~", nullptr, nullptr, nullptr },   // no text at all
    };
    // One adapter per case, its bus position as summary item 4.
    std::string scenario;
    // Four fixed items come before the text under test, which puts it at item 4. Adapters are
    // listed in scenario order, so adapter i belongs to case i.
    for (const Case& c : cases)
        scenario += std::string("adapter=") + c.text + "\nsummary=id|description|version|mac|" + c.text + "\n";
    SetScenario("SIMA", scenario);
    UsePlugins(SimA());

    DiagResult document = RunDiag("list --json");
    EXPECT_EQ(0u, document.exitCode);
    // The array is copied out of the temporary document. A reference would be left dangling at the
    // end of this statement.
    json adapters = ParseJson(document.out)["adapters"];
    ASSERT_EQ(std::size(cases), adapters.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const json& facts = adapters[i]["facts"];
        EXPECT_EQ(cases[i].bus, facts["bus"]) << cases[i].text;
        EXPECT_EQ(cases[i].device, facts["device"]) << cases[i].text;
        EXPECT_EQ(cases[i].function, facts["function"]) << cases[i].text;
    }
}

// Items 9 and 10 have no text. The line after "Last modified" must then be the next group heading,
// with no line of bare indentation between them.
TEST_F(CommandLineTest, ListLeavesOutTheUnlabelledLineWhenItHasNoText)
{
    SetScenario("SIMA", "adapter=A\nsummary=a0|a1|a2|a3|a4|a5|a6|a7|a8|~|~\n");
    UsePlugins(SimA());
    DiagResult text = RunDiag("list");
    EXPECT_EQ(0u, text.exitCode);
    EXPECT_NE(std::string::npos, text.out.find("    Last modified:      a8\n  Adapter Information\n")) << text.out;
}

// Fast One and Third have no link line in their scenarios and count as up; only link=0 turns the
// link down. All three adapters were reported, so the exit code is 0 even with a link that is
// down.
TEST_F(CommandLineTest, StatusShowsLinkAndFrameCountsAsTheTrayDoes)
{
    UseTwoPlugins();
    DiagResult text = RunDiag("status");
    EXPECT_EQ(0u, text.exitCode);
    EXPECT_EQ("Adapter 0: Fast One (" + SimA() + ")\n"
              "  link up, 1200 tx/3400 rx\n"
              "Adapter 1: Wireless Two (" + SimA() + ")\n"
              "  link down, 5 tx/-7 rx\n"
              "Adapter 2: Third (" + SimB() + ")\n"
              "  link up, 1 tx/2 rx\n",
              text.out);

    // --json may also stand before the command.
    DiagResult document = RunDiag("--json status");
    EXPECT_EQ(0u, document.exitCode);
    json parsed = ParseJson(document.out);
    EXPECT_EQ("status", parsed["command"]);
    ASSERT_EQ(3u, parsed["adapters"].size());
    const json& wireless = parsed["adapters"][1];
    EXPECT_EQ("Wireless Two", wireless["name"]);
    EXPECT_EQ(false, wireless["link"]);
    EXPECT_EQ(5, wireless["framesSent"]);
    // Frame counts are signed from end to end. Read as an unsigned 32-bit number, -7 would come
    // out as 4294967289.
    EXPECT_EQ(-7, wireless["framesReceived"]);
    EXPECT_EQ("5 tx/-7 rx", wireless["tip"]);
    EXPECT_EQ(true, parsed["adapters"][0]["link"]);
}

// In a scenario line such as test=8:9, 8 selects the test's name, here "Register test", and 9 is
// the result: 0 is a pass, and another number selects the failure text. One failing adapter makes
// the exit code 1 but does not end the run, since Third is still tested after Wireless Two.
TEST_F(CommandLineTest, TestRunsEveryTestOfEveryAdapterWithThePagesResultTexts)
{
    UseTwoPlugins();
    DiagResult text = RunDiag("test");
    EXPECT_EQ(1u, text.exitCode);   // Wireless Two fails its register test
    EXPECT_EQ("", text.err);
    EXPECT_EQ("Adapter 0: Fast One (" + SimA() + ")\n"
              "  passed  Loopback test\n"
              "  passed  Register test\n"
              "  Result: Diagnostic test passed.\n"
              "Adapter 1: Wireless Two (" + SimA() + ")\n"
              "  passed  Loopback test\n"
              "  FAILED  Register test\n"
              "  Result: The simulated cable is unplugged.\n"
              "Adapter 2: Third (" + SimB() + ")\n"
              "  passed  Register test\n"
              "  Result: Diagnostic test passed.\n"
              "Summary: 3 adapters, 2 passed, 1 failed.\n",
              text.out);

    DiagResult document = RunDiag("test --json");
    EXPECT_EQ(1u, document.exitCode);
    json parsed = ParseJson(document.out);
    EXPECT_EQ("test", parsed["command"]);
    EXPECT_EQ(1, parsed["exitCode"]);
    EXPECT_EQ(false, parsed["stopped"]);
    // Each adapter falls into exactly one of the five outcomes, so they add up to the adapter
    // count: 2 + 1 + 0 + 0 + 0 = 3.
    EXPECT_EQ((json { { "adapters", 3 }, { "passed", 2 }, { "failed", 1 }, { "errors", 0 }, { "stopped", 0 },
                      { "notTested", 0 } }),
              parsed["summary"]);
    ASSERT_EQ(3u, parsed["adapters"].size());
    const json& wireless = parsed["adapters"][1];
    EXPECT_EQ("failed", wireless["outcome"]);
    EXPECT_EQ((json { { "code", 9 }, { "passed", false }, { "text", "The simulated cable is unplugged." } }),
              wireless["result"]);
    EXPECT_EQ((json::array({ { { "index", 0 }, { "name", "Loopback test" }, { "outcome", "passed" } },
                             { { "index", 1 }, { "name", "Register test" }, { "outcome", "failed" } } })),
              wireless["tests"]);
    EXPECT_EQ("passed", parsed["adapters"][0]["outcome"]);
    EXPECT_EQ("Diagnostic test passed.", parsed["adapters"][2]["result"]["text"]);
}

// The exit code speaks for the chosen adapter alone: choosing Third gives 0 although Wireless Two
// would fail its register test.
TEST_F(CommandLineTest, OneAdapterByIndexOrByName)
{
    UseTwoPlugins();
    struct Case {
        const char* arguments;
        const char* expectedName;
        DWORD expectedExitCode;
    } cases[] = {
        { "test --adapter 2", "Third", 0 },
        { "test --adapter 1", "Wireless Two", 1 },
        { "--adapter \"wireless two\" test", "Wireless Two", 1 },   // names match whatever the case
        { "test --adapter Third", "Third", 0 },
        { "list --adapter 0", "Fast One", 0 },
        { "status --adapter 1", "Wireless Two", 0 },
        { "list --adapter 00001", "Wireless Two", 0 },   // leading zeros, however many, change nothing
        { "list --adapter 0002", "Third", 0 },
        { "list --adapter 00000", "Fast One", 0 },
        { "list --adapter 000000000000000002", "Third", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        DiagResult result = RunDiag(std::string(c.arguments) + " --json");
        EXPECT_EQ(c.expectedExitCode, result.exitCode);
        json parsed = ParseJson(result.out);
        // The array holds just the chosen adapter, so it is found at position 0 whatever its own
        // number is.
        ASSERT_EQ(1u, parsed["adapters"].size());
        EXPECT_EQ(c.expectedName, parsed["adapters"][0]["name"]);
    }
}

// A plug-in error outranks the test result in the exit code. With test=7:12 the test fails and the
// code is 4, not 1; with test=12:0 the test passes and the code is still 4. An adapter without
// tests passes with code 0.
TEST_F(CommandLineTest, TestOutcomesAndTheirExitCodes)
{
    struct Case {
        const char* tests;
        DWORD expectedExitCode;
        const char* expectedLines;
        const char* expectedError;   // part of standard error; "" for none
    } cases[] = {
        { "", 0, "  Result: Diagnostic test passed.\n", "" },
        { "test=7:0\ntest=8:0\n", 0, "  passed  Loopback test\n  passed  Register test\n"
                                     "  Result: Diagnostic test passed.\n", "" },
        // A result with the high bit set names a string of the program itself.
        { "test=7:0x80000017\n", 1, "  FAILED  Loopback test\n  Result: Diagnostic test aborted.\n", "" },
        { "test=7:0x80000999\n", 1, "  FAILED  Loopback test\n  Result: Cannot load erro string\n", "" },
        // Plug-in errors: a failure text the plug-in does not have, a test
        // name it does not have, and TestName reporting a failure.
        { "test=7:12\n", 4, "  FAILED  Loopback test\n  Result: (plug-in error)\n",
          "adapter 0 (Only): Cannot load string resource 12" },
        { "test=12:0\n", 4, "  passed  \n  Result: Diagnostic test passed.\n",
          "adapter 0 (Only): Cannot load string resource 12" },
        { "test=0x80000005:0\n", 4, "  Result: Diagnostic test aborted.\n",
          "adapter 0 (Only): The simulated adapter could not be released." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tests);
        SetScenario("SIMA", std::string("adapter=Only\n") + c.tests);
        UsePlugins(SimA());
        DiagResult result = RunDiag("test");
        EXPECT_EQ(c.expectedExitCode, result.exitCode);
        // The output is cut off before the summary line, so that a case lists only the lines of
        // its own adapter.
        EXPECT_EQ("Adapter 0: Only (" + SimA() + ")\n" + c.expectedLines, result.out.substr(0, result.out.rfind("Summary")));
        if (*c.expectedError) {
            EXPECT_NE(std::string::npos, result.err.find(std::string("kr220diag.exe: ") + c.expectedError))
                << result.err;
        } else {
            EXPECT_EQ("", result.err);
        }

        // The same case is run a second time as JSON. The document repeats the exit code, and its
        // error member must be a string exactly where the text run was expected to write to
        // standard error.
        json parsed = ParseJson(RunDiag("test --json").out);
        EXPECT_EQ(c.expectedExitCode, parsed["exitCode"]);
        EXPECT_EQ(*c.expectedError != '\0', parsed["adapters"][0]["error"].is_string());
    }
}

TEST_F(CommandLineTest, PluginErrorGoesToStandardErrorAndTheOtherAdaptersGoOn)
{
    // The second adapter cannot be selected.
    UseTwoPlugins("adapter=Fast One\ntest=7:0\nadapter=Broken\nselect=6\ntest=7:0\n");
    // Compared with the whole of standard error below, so the failure must be reported once per
    // run and in the same words for all three commands, with and without --json.
    const char* expectedError =
        "kr220diag.exe: adapter 1 (Broken): The simulated adapter could not be selected.\n";
    for (const char* command : { "list", "status", "test" }) {
        SCOPED_TRACE(command);
        DiagResult text = RunDiag(command);
        EXPECT_EQ(4u, text.exitCode);
        EXPECT_EQ(expectedError, text.err);
        EXPECT_NE(std::string::npos, text.out.find("Adapter 1: Broken (" + SimA() + ")\n  (plug-in error)\n"));
        EXPECT_NE(std::string::npos, text.out.find("Adapter 2: Third"));

        DiagResult document = RunDiag(std::string(command) + " --json");
        EXPECT_EQ(4u, document.exitCode);
        EXPECT_EQ(expectedError, document.err);
        json parsed = ParseJson(document.out);
        EXPECT_EQ(4, parsed["exitCode"]);
        ASSERT_EQ(3u, parsed["adapters"].size());
        EXPECT_EQ("The simulated adapter could not be selected.", parsed["adapters"][1]["error"]);
        EXPECT_TRUE(parsed["adapters"][2]["error"].is_null());
    }
    // Fast One and Third pass. Broken counts as a plug-in error and not as failed, which keeps "0
    // failed" in the line.
    EXPECT_NE(std::string::npos, RunDiag("test").out.find("Summary: 3 adapters, 2 passed, 0 failed, 1 plug-in error."));
}

// Three ways to end up with no adapter: a plug-in that cannot be found, a list whose first entry
// is empty, and a plug-in that loads but reports nothing because its scenario holds only a
// comment.
TEST_F(CommandLineTest, NoPluginOrNoAdapterEndsWithCodeThree)
{
    const char* lists[] = { "NOSUCH.DLL", ";SIMA.DLL", "SIMA.DLL" };
    SetScenario("SIMA", "# no adapter\n");
    for (const char* list : lists) {
        SCOPED_TRACE(list);
        // The bare name "SIMA.DLL" is replaced by the full path of the test copy; the other two
        // lists are written as they stand. The std::string makes this a comparison of texts and
        // not of pointers.
        UsePlugins(list == std::string("SIMA.DLL") ? SimA() : list);
        for (const char* command : { "list", "test", "status" }) {
            DiagResult text = RunDiag(command);
            EXPECT_EQ(3u, text.exitCode);
            EXPECT_EQ("", text.out);
            EXPECT_NE(std::string::npos, text.err.find("kr220diag.exe: no adapter found")) << text.err;

            // Text mode leaves standard output empty, but with --json the caller still gets a
            // complete document, with an empty adapter array and the reason in error.
            DiagResult document = RunDiag(std::string(command) + " --json");
            EXPECT_EQ(3u, document.exitCode);
            json parsed = ParseJson(document.out);
            EXPECT_EQ(command, parsed["command"]);
            EXPECT_EQ(3, parsed["exitCode"]);
            EXPECT_TRUE(parsed["adapters"].empty());
            EXPECT_TRUE(parsed["error"].is_string());
        }
    }
}

TEST_F(CommandLineTest, BadArgumentsGiveAReasonTheUsageAndCodeTwo)
{
    // Twin is adapter 0 and 1, and Third from SIMB is 2. That makes 3 the first index out of
    // range, and "twin" matches two adapters because case is ignored.
    UseTwoPlugins("adapter=Twin\nadapter=Twin\n");
    struct Case {
        const char* arguments;
        const char* expectedReason;
    } cases[] = {
        { "", "a command is needed: list, test, status or report" },
        { "--json", "a command is needed" },
        { "bogus", "unknown command \"bogus\"; the commands are list, test, status and report" },
        { "--json bogus", "unknown command \"bogus\"" },
        { "list --frobnicate", "--frobnicate" },
        { "list test", "test" },
        { "test --adapter", "--adapter" },
        { "test --adapter 3", "there is no adapter 3: 3 adapters found" },
        { "status --adapter 99999999999999", "there is no adapter 99999999999999" },
        { "test --adapter Nothing", "no adapter is named \"Nothing\"" },
        { "list --adapter twin", "2 adapters are named \"twin\"; give its index" },
        { "test --adapter \"\"", "--adapter needs an adapter's index or name" },
        { "--adapter \"\" list", "--adapter needs an adapter's index or name" },
        { "--adapter 0 test --adapter 1", "--adapter may be given once only" },
        { "test --adapter 0 --adapter 0", "--adapter may be given once only" },
        { "--adapter 0 --adapter 1 status", "--adapter may be given once only" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        DiagResult result = RunDiag(c.arguments);
        EXPECT_EQ(2u, result.exitCode);
        // Wrong arguments produce no JSON document even when --json was given; the reason and the
        // usage go to standard error only.
        EXPECT_EQ("", result.out);
        // Position 0 means that the message begins with the program's name. The line break before
        // "Usage" in the last check puts the usage on a line of its own after the reason.
        EXPECT_EQ(0u, result.err.find("kr220diag.exe: ")) << result.err;
        EXPECT_NE(std::string::npos, result.err.find(c.expectedReason)) << result.err;
        EXPECT_NE(std::string::npos, result.err.find("\nUsage: kr220diag.exe [--json] [--adapter N|NAME | --primary] list|test|status|report\n"))
            << result.err;
    }
}

// Help is a success and not an error: it goes to standard output with code 0, and it takes
// precedence over a command given beside it.
TEST_F(CommandLineTest, HelpPrintsTheUsage)
{
    for (const char* arguments : { "--help", "-h", "test --help" }) {
        SCOPED_TRACE(arguments);
        DiagResult result = RunDiag(arguments);
        EXPECT_EQ(0u, result.exitCode);
        EXPECT_EQ("", result.err);
        EXPECT_NE(std::string::npos, result.out.find("Usage: kr220diag.exe")) << result.out;
        EXPECT_NE(std::string::npos, result.out.find("--adapter N|NAME")) << result.out;
        EXPECT_NE(std::string::npos, result.out.find("  4  a plug-in error")) << result.out;
    }
    EXPECT_NE(std::string::npos, RunDiag("--help").out.find("  status  "));
}

// Ctrl+C pressed before the program knows its command: it has installed its
// handler, first thing, and not read its arguments yet. The test, as the
// program's debugger, holds it at the return from the call that installs the
// handler and presses Ctrl+C there. The press counts once the command is
// known: the test command tests no adapter, the others end as Windows ends a
// console program on Ctrl+C.
TEST_F(CommandLineTest, CtrlCBeforeTheCommandIsKnownCounts)
{
    UseTwoPlugins();
    // The address is looked up in the test's own process and used in the child. This works because
    // Windows maps kernel32.dll at the same address in processes of the same bitness until the
    // next restart.
    const auto* installHandler =
        reinterpret_cast<const void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetConsoleCtrlHandler"));
    ASSERT_NE(nullptr, installHandler);
    struct Case {
        const char* arguments;
        DWORD exitCode;
        const char* output;
        const char* errors;
    };
    // STATUS_CONTROL_C_EXIT is a signed status value with its top bit set, while exit codes are
    // DWORDs, hence the casts.
    const Case cases[] = {
        { "test", 1, "Summary: 3 adapters, 0 passed, 0 failed, 3 not tested (stopped with Ctrl+C).\n", "" },
        { "list", static_cast<DWORD>(STATUS_CONTROL_C_EXIT), "", "kr220diag.exe: stopped with Ctrl+C\n" },
        { "status --json", static_cast<DWORD>(STATUS_CONTROL_C_EXIT), "", "kr220diag.exe: stopped with Ctrl+C\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The separate console keeps the Ctrl+C away from the test program itself. Windows
        // delivers debug events only to the thread that started the debugged process, so
        // everything up to Release has to happen on this thread.
        CDiagProcess process(c.arguments, true, true);
        ASSERT_TRUE(process.Started()) << "error " << process.StartError();
        ChildDebugger debugger(process);
        ASSERT_TRUE(debugger.HoldAfterFirstCall(installHandler)) << debugger.Failure();
        ASSERT_TRUE(debugger.PressCtrlCWhileHeld()) << debugger.Failure();
        // Must come before Wait: a process held by its debugger cannot end, and the wait would run
        // into its time limit.
        ASSERT_TRUE(debugger.Release()) << debugger.Failure();
        EXPECT_EQ(c.exitCode, process.Wait());
        EXPECT_EQ(c.output, process.Output());
        EXPECT_EQ(c.errors, process.Errors());
    }
}

// The adapter heading is printed before its first test is over, so it can serve as the starting
// signal. The first test takes 3000 ms; after the 500 ms pause about 2.5 seconds are left in which
// Ctrl+C falls inside it.
TEST_F(CommandLineTest, CtrlCStopsTheRunAfterTheTestInProgress)
{
    UseTwoPlugins("adapter=Slow\ntest=7:0:3000\ntest=8:0\ntest=7:0\n");
    CDiagProcess process("test", true);
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(process.WaitForOutput("Adapter 0: Slow"));
    Sleep(500);   // the worker is inside the first test
    ASSERT_TRUE(process.SendCtrlC());
    EXPECT_EQ(1u, process.Wait());
    EXPECT_NE(std::string::npos, process.Errors().find("kr220diag.exe: stopping the test")) << process.Errors();
    // The test in progress ran to its end and passed; no later test and no
    // later adapter ran, and the adapter counts as stopped.
    std::string out = process.Output();
    // The result line must follow the first test directly. This also rules out the third test,
    // which has the same name as the first and would show up as a second "Loopback test" line.
    EXPECT_NE(std::string::npos, out.find("Adapter 0: Slow (" + SimA() + ")\n  passed  Loopback test\n"
                                          "  Result: Diagnostic test aborted.\n"))
        << out;
    EXPECT_EQ(std::string::npos, out.find("Register test")) << out;
    EXPECT_EQ(std::string::npos, out.find("Adapter 1:")) << out;
    EXPECT_NE(std::string::npos,
              out.find("Summary: 2 adapters, 0 passed, 0 failed, 1 stopped, 1 not tested (stopped with Ctrl+C).\n"))
        << out;
}

TEST_F(CommandLineTest, CtrlCStopsAJsonRun)
{
    UseTwoPlugins("adapter=Slow\ntest=7:0:3000\ntest=8:0\n");
    CDiagProcess process("test --json", true);
    ASSERT_TRUE(process.Started());
    // No text comes before the end; the plug-in is loaded once Ctrl+C counts as a stop.
    ASSERT_TRUE(process.WaitForModule("SIMA.DLL"));
    Sleep(1000);   // the worker is inside the first test
    ASSERT_TRUE(process.SendCtrlC());
    EXPECT_EQ(1u, process.Wait());
    json parsed = ParseJson(process.Output());
    EXPECT_EQ(true, parsed["stopped"]);
    EXPECT_EQ(1, parsed["exitCode"]);
    // The adapter's only finished test passed, yet the adapter itself is counted under stopped and
    // not under passed.
    EXPECT_EQ(0, parsed["summary"]["passed"]);
    EXPECT_EQ(1, parsed["summary"]["stopped"]);
    const json& slow = parsed["adapters"][0];
    EXPECT_EQ("stopped", slow["outcome"]) << slow;
    EXPECT_EQ("Diagnostic test aborted.", slow["result"]["text"]);
    EXPECT_EQ(false, slow["result"]["passed"]);
    // The test that ran before the stop passed, and no other ran.
    EXPECT_EQ(json::parse(R"([{"index": 0, "name": "Loopback test", "outcome": "passed"}])"), slow["tests"]) << slow;
    // The JSON document still lists the adapter that was never reached, whereas the text output
    // prints no heading for it and only counts it in the summary.
    EXPECT_EQ("not tested", parsed["adapters"][1]["outcome"]);
}

// The quick register test comes first and the slow one last, so every test has passed by the time
// the stop takes effect. The adapter must still end as stopped with exit code 1. Choosing adapter
// 0 keeps Third out of the summary.
TEST_F(CommandLineTest, CtrlCDuringTheLastTestIsNoPass)
{
    UseTwoPlugins("adapter=Slow\ntest=8:0\ntest=7:0:3000\n", "adapter=Third\ntest=8:0\n");
    for (bool asJson : { false, true }) {
        SCOPED_TRACE(asJson ? "json" : "text");
        CDiagProcess process(std::string("test --adapter 0") + (asJson ? " --json" : ""), true);
        ASSERT_TRUE(process.Started());
        ASSERT_TRUE(process.WaitForModule("SIMA.DLL"));
        Sleep(1000);   // the worker is inside the last test
        ASSERT_TRUE(process.SendCtrlC());
        EXPECT_EQ(1u, process.Wait());
        std::string out = process.Output();
        if (!asJson) {
            EXPECT_NE(std::string::npos, out.find("  passed  Register test\n  passed  Loopback test\n"
                                                  "  Result: Diagnostic test aborted.\n"))
                << out;
            EXPECT_EQ(std::string::npos, out.find("Diagnostic test passed.")) << out;
            EXPECT_NE(std::string::npos,
                      out.find("Summary: 1 adapter, 0 passed, 0 failed, 1 stopped (stopped with Ctrl+C).\n"))
                << out;
            continue;
        }
        json parsed = ParseJson(out);
        EXPECT_EQ(1, parsed["exitCode"]);
        const json& slow = parsed["adapters"][0];
        EXPECT_EQ("stopped", slow["outcome"]);
        // The code that selects the program's own "Diagnostic test aborted." text. It appears in
        // the document as the positive number 2147483671, not as a negative one.
        EXPECT_EQ(0x80000017u, slow["result"]["code"]);
        EXPECT_EQ(false, slow["result"]["passed"]);
        ASSERT_EQ(2u, slow["tests"].size());
        EXPECT_EQ("passed", slow["tests"][1]["outcome"]);
    }
}

// The program may only count reports that come from its own worker. If it took the posted messages
// for reports, the output would name a test that never ran, or the run would end early with
// another result.
TEST_F(CommandLineTest, StrayThreadMessagesNeverCountAsTests)
{
    UseTwoPlugins("adapter=Slow\ntest=7:0:2000\n");
    CDiagProcess process("test --adapter 0");
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(process.WaitForOutput("Adapter 0: Slow"));
    // PostThreadMessage fails while the target thread has no message queue, so the pause lets the
    // program reach its wait. The test lasts 2000 ms and is still running when the messages
    // arrive.
    Sleep(300);
    // Another program's message, and one that looks like a worker's report
    // of a test, posted to the waiting program's thread.
    ASSERT_TRUE(PostThreadMessageA(process.MainThreadId(), WM_APP + 7, 0, 0));
    // In the scenarios 8 stands for "Register test", which this adapter does not have. A program
    // taken in by the message would print that name, and the last check looks for it.
    ASSERT_TRUE(PostThreadMessageA(process.MainThreadId(), WM_USER, 5, 8));
    EXPECT_EQ(0u, process.Wait());
    std::string out = process.Output();
    EXPECT_NE(std::string::npos, out.find("Adapter 0: Slow (" + SimA() + ")\n  passed  Loopback test\n"
                                          "  Result: Diagnostic test passed.\n"))
        << out;
    EXPECT_EQ(std::string::npos, out.find("Register test")) << out;
}

// The test would take 20 seconds. The program has to stop waiting for it, report it as stopped
// instead of passed or failed, and still end in an orderly way with its result lines printed.
TEST_F(CommandLineTest, CtrlCGivesUpOnATestThatOverrunsTheStop)
{
    UseTwoPlugins("adapter=Stuck\ntest=7:0:20000\n");
    CDiagProcess process("test", true);
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(process.WaitForOutput("Adapter 0: Stuck"));
    Sleep(300);
    DWORD start = GetTickCount();
    ASSERT_TRUE(process.SendCtrlC());
    EXPECT_EQ(1u, process.Wait());
    // The lower limit stays a second under the grace period to allow for timing differences. The
    // unsigned subtraction remains right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x00002700 gives 0x2800, that is 10240 ms.
    EXPECT_GE(GetTickCount() - start, 9000u);   // ten seconds' grace, as the page gives
    EXPECT_NE(std::string::npos, process.Output().find("  stopped Loopback test\n  Result: Diagnostic test aborted.\n"))
        << process.Output();
}

// The hostile test plug-in, misbehaving as KR220HOSTILE says: the console
// stands on the same guarded plug-in layer as the dialog.
class HostileCommandLineTest : public CommandLineTest {
protected:
    void UseHostile(const char* how)
    {
        // A child process inherits the environment as it is when it starts, so this has to be
        // called before the program is run. Calling it again changes the behaviour for the next
        // run.
        SetEnvironmentVariableA("KR220HOSTILE", how);
        UsePlugins(TestFolder() + "HOSTILE.DLL");
    }
    // The variable belongs to the test process and would otherwise be passed on to the children of
    // later tests. The destructor also runs after a failed ASSERT; a null value removes the
    // variable.
    ~HostileCommandLineTest() override { SetEnvironmentVariableA("KR220HOSTILE", nullptr); }
};

// Ctrl+C while the plug-ins are still listing their adapters, long before
// any output: the test command counts it as a stop, the others end with the
// code Windows gives a console program ended by Ctrl+C. Neither may look
// like a success.
TEST_F(HostileCommandLineTest, CtrlCWhileThePlugInsListAdaptersIsNoSuccess)
{
    UseHostile("slow-listing");
    struct Case {
        const char* arguments;
        DWORD exitCode;
        const char* output;
    };
    // The summary of the test command names both adapters, so the listing is carried through even
    // though the stop came during its first entry; only the testing is left out.
    const Case cases[] = {
        { "test", 1, "Summary: 2 adapters, 0 passed, 0 failed, 2 not tested (stopped with Ctrl+C).\n" },
        { "list", static_cast<DWORD>(STATUS_CONTROL_C_EXIT), "" },
        { "status --json", static_cast<DWORD>(STATUS_CONTROL_C_EXIT), "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        CDiagProcess process(c.arguments, true);
        ASSERT_TRUE(process.Started());
        // Nothing has been printed at this point, so the loaded plug-in is the sign that the
        // listing is about to begin.
        ASSERT_TRUE(process.WaitForModule("HOSTILE.DLL"));
        Sleep(500);   // inside the listing of the first adapter
        ASSERT_TRUE(process.SendCtrlC());
        EXPECT_EQ(c.exitCode, process.Wait());
        EXPECT_EQ(c.output, process.Output());
        if (c.exitCode == static_cast<DWORD>(STATUS_CONTROL_C_EXIT)) {
            EXPECT_EQ("kr220diag.exe: stopped with Ctrl+C\n", process.Errors());
        }
    }
}

TEST_F(HostileCommandLineTest, OverlongNamesAndValuesAreCutTo51Characters)
{
    UseHostile("long-texts");
    DiagResult result = RunDiag("list --json");
    EXPECT_EQ(0u, result.exitCode);
    EXPECT_EQ("", result.err);
    json parsed = ParseJson(result.out);
    ASSERT_EQ(2u, parsed["adapters"].size());
    const std::string cut(51, 'X');
    for (const json& adapter : parsed["adapters"]) {
        EXPECT_EQ(cut, adapter["name"]);
        EXPECT_EQ(cut, adapter["facts"]["description"]);
        EXPECT_EQ(cut, adapter["facts"]["macAddress"]);
    }
    // Looks for 52 characters in a row in the text output: one more than the limit, so this finds
    // a name or value that was cut too late.
    EXPECT_EQ(std::string::npos, RunDiag("list").out.find(cut + "X"));
}

// A plug-in that never signals the end of a list must not keep the program running. For the
// summary this costs nothing, as the facts shown come from its first items; for tests the outcome
// is a failure, because some of them did not run.
TEST_F(HostileCommandLineTest, EndlessOrHugeListsStopAtTheLimit)
{
    UseHostile("endless-summary");
    DiagResult list = RunDiag("list --json");
    EXPECT_EQ(0u, list.exitCode);
    // The description is summary item 1. Reading it from the second adapter also shows that the
    // endless list of the first did not hold up the listing.
    EXPECT_EQ("Hostile value 1", ParseJson(list.out)["adapters"][1]["facts"]["description"]);

    for (const char* how : { "endless-tests", "many-tests" }) {
        SCOPED_TRACE(how);
        UseHostile(how);
        // The first 1,000 run; a list cut short is no pass, and says so.
        DiagResult run = RunDiag("test --json");
        // Code 1 and not 4: a list that is too long counts as a failed test run, not as a plug-in
        // error.
        EXPECT_EQ(1u, run.exitCode) << run.err;
        json parsed = ParseJson(run.out);
        ASSERT_EQ(2u, parsed["adapters"].size());
        for (const json& adapter : parsed["adapters"]) {
            EXPECT_EQ("failed", adapter["outcome"]);
            EXPECT_EQ(false, adapter["result"]["passed"]);
            EXPECT_EQ("The plug-in names more than 1000 tests; only the first 1000 ran, so this is no pass.",
                      adapter["result"]["text"]);
            ASSERT_EQ(1000u, adapter["tests"].size());
            // Indexes start at 0, so the last of the 1000 tests that ran has index 999.
            EXPECT_EQ(999, adapter["tests"][999]["index"]);
        }
    }
}

// Both programs work from the same plug-in list and scenarios at the same time. The console must
// give its usual results beside the dialog, including code 1 for the failing Wireless Two, and
// must not bring the dialog down.
TEST_F(CommandLineTest, RunsWhileTheDialogIsOpen)
{
    UseTwoPlugins();
    ChildProcess dialogProcess(DistFolder() + "kr220dia.exe");
    ASSERT_TRUE(dialogProcess.Started());
    HWND dialog = dialogProcess.WaitForWindow(DIALOG_CLASS);
    ASSERT_NE(nullptr, dialog) << "the dialog did not open";

    DiagResult list = RunDiag("list --json");
    EXPECT_EQ(0u, list.exitCode);
    EXPECT_EQ(3u, ParseJson(list.out)["adapters"].size());
    EXPECT_EQ(1u, RunDiag("test").exitCode);
    EXPECT_TRUE(dialogProcess.Running());   // and the dialog goes on

    // Posted and not sent, so the test does not block on a dialog that is busy; the time limit
    // belongs to the wait that follows. IDCANCEL closes it as its Cancel button would, and an
    // orderly close gives exit code 0.
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(0u, dialogProcess.WaitForExit(30000));
}
