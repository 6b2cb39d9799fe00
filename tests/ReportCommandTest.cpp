// kr220diag.exe's report command run as its own process against copies of
// the simulated plug-in, one with the optional NicStatusReport (SIMSTAT) and
// one without (SIMA): the text and the JSON document, with and without the
// tests, the exit codes, --output into a file (written whole, or not at
// all), and --version, /? and --primary's usage.
#include "ChildProcess.h"
#include "TestSupport.h"
#include "kr220version.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

using nlohmann::json;

// The values are picked to go wrong in careless copying: an escaped quote and backslash, an empty
// object, a null, and 12345678901, which is above 4294967295 and so does not fit 32 bits.
const char STATUS_JSON[] =
    R"({"connection":{"link":"Connected","speedBitsPerSecond":100000000,"note":"a \"quoted\" \\ word"},)"
    R"("activity":{"bytesSent":12345678901},"addresses":{},"lastRun":null})";

// SIMSTAT: two adapters with status sections; the second one's test fails.
std::string StatusScenario(const char* secondTestResult = "9")
{
    // A summary's parts are split at "|": instance ID, description, version, MAC address. Status
    // Two gives the first two only, so its report has no MAC or version line. Its statusjson is
    // deliberately not JSON. secondTestResult becomes the result of its test 8: "0" lets every
    // adapter pass, the default "9" makes this one fail.
    return std::string("adapter=Status One\n"
                       "summary=SIM\\0001|Says \"hi\"\tand \\ more|Rev. B2|00:20:09:00:00:01\n"
                       "status=Connection|  Link: Connected|Last diagnostic run|  No run was made yet.\n"
                       "statusjson=") + STATUS_JSON + "\n"
           "test=7:0\ntest=8:0\n"
           "adapter=Status Two\n"
           "summary=SIM\\0002|Status Two\n"
           "statusjson={\"connection\": not json}\n"
           "test=7:0\ntest=8:" + secondTestResult + "\n";
}
// One test and no status lines, so this adapter shows what the host reports by itself.
const char PLAIN_SCENARIO[] =
    "adapter=Plain\n"
    "summary=SIM\\0003|Plain\n"
    "test=7:0\n";

struct DiagResult {
    DWORD exitCode;
    std::string out;
    std::string err;
};

// Runs the program to its end and collects what it gave. The start is checked with EXPECT because
// gtest's ASSERT macros return without a value and so do not compile in a function that returns
// one.
DiagResult RunDiag(const std::string& arguments)
{
    ChildProcess process(DistFolder() + "kr220diag.exe", arguments, ChildOptions { true, false });
    EXPECT_TRUE(process.Started()) << arguments;
    // Waiting comes before Output() and Errors(), so both are read once the wait is over and not
    // while the report is still being written.
    DWORD exitCode = process.WaitForExit(60000);
    return { exitCode, process.Output(), process.Errors() };
}

// Reads text as exactly one JSON document, strictly (RFC 8259: no comments,
// nothing after it).
json ParseStrictly(const std::string& text)
{
    try {
        // The arguments after the text are: no callback, throw on error, do not skip comments.
        // Text after the first document is an error too, so a stray message on standard output
        // fails the test.
        return json::parse(text, nullptr, true, false);
    } catch (const json::exception& e) {
        ADD_FAILURE() << "not one JSON document: " << e.what() << "\n" << text;
        // A null value lets callers go on: [] on a null that is not const turns it into an object
        // or array and gives null again, so a lookup like ["adapters"][0]["tests"] ends in null
        // instead of throwing.
        return json();
    }
}

std::string ReadFileBytes(const std::string& path)
{
    // Binary mode keeps CR LF pairs as they are on disk, which the line end check needs. A file
    // that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The names in a folder, "." and ".." left out.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    // A folder that is not there gives the same empty list as an empty one. There is no search
    // handle to close here.
    if (search == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFileA has already filled in the first entry, so the body runs once before
    // FindNextFileA is asked for another.
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// The report without its "Made:" time, which differs from one run to the next.
std::string WithoutTime(const std::string& text)
{
    // The text report gives the time to the minute, so two runs in a row can still differ when the
    // minute changes between them. Both sides of a comparison must go through this.
    return std::regex_replace(text, std::regex("Made: [0-9-]+ [0-9:]+"), "Made: (time)");
}

// The program runs as another process, so a test reaches it through the registry value, the
// scenarios and the command line alone. All of these must be in place before RunDiag.
class ReportCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetScenario("SIMSTAT", StatusScenario());
        SetScenario("SIMA", PLAIN_SCENARIO);
        // The order of the plug-ins sets the adapters' numbers that the tests use: SIMSTAT's are 0
        // and 1, SIMA's is 2.
        m_key.SetString("nicdlls", SimStat() + ";" + SimA());
        m_folder = TestFolder() + "report-output";
        // A run that was broken off may have left files here, and the tests compare the folder's
        // whole content, so it is emptied before it is made anew.
        RemoveFolder();
        CreateDirectoryA(m_folder.c_str(), nullptr);
    }
    void TearDown() override { RemoveFolder(); }

    void SetScenario(const std::string& plugin, const std::string& scenario)
    {
        m_scenarios.push_back(std::make_unique<SimScenarioFile>(plugin, scenario));
    }
    static std::string SimStat() { return TestFolder() + "SIMSTAT.DLL"; }
    static std::string SimA() { return TestFolder() + "SIMA.DLL"; }

    void RemoveFolder()
    {
        // FolderEntries returns a finished list with its search closed, so nothing is deleted
        // during a search and no open handle keeps the folder. DeleteFileA fails on a folder,
        // which RemoveDirectoryA then takes if it is empty; that is enough for "occupied", the one
        // subfolder a test makes.
        for (const std::string& name : FolderEntries(m_folder)) {
            std::string path = m_folder + "\\" + name;
            if (!DeleteFileA(path.c_str()))
                RemoveDirectoryA(path.c_str());
        }
        RemoveDirectoryA(m_folder.c_str());
    }

    ScratchRegistryKey m_key { "SOFTWARE\\kr220dia" };
    // Held here so that the scenarios last until the test ends or clears them to set others.
    std::vector<std::unique_ptr<SimScenarioFile>> m_scenarios;
    std::string m_folder;
};

} // namespace

TEST_F(ReportCommandTest, TextRunsTheTestsFirstAndEndsAsTheTestCommandWould)
{
    DiagResult text = RunDiag("report");
    EXPECT_EQ(1u, text.exitCode) << "a test failed";
    EXPECT_EQ("", text.err);
    EXPECT_TRUE(std::regex_search(text.out, std::regex("^kr220dia support report\nProgram: kr220diag " +
                                                        std::string(KR220_VERSION_TEXT) +
                                                        "   Made: [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}\n"
                                                        "Windows: Windows [0-9]+\\.[0-9]+ \\(build [0-9]+\\)")))
        << text.out;
    EXPECT_NE(std::string::npos, text.out.find("\nPlug-ins: " + SimStat() + " (no version information), " + SimA() +
                                               " (no version information)\n\n"))
        << text.out;
    // The report's order is not the summary's: the MAC address is the fourth part but comes before
    // the version, the third. Tab, quotes and backslash pass unchanged. Status lines move in by
    // two spaces, so "  Link: Connected" is shown with four.
    EXPECT_NE(std::string::npos, text.out.find("Adapter: Status One  (plug-in " + SimStat() + ")\n"
                                               "  Adapter Instance ID: SIM\\0001\n"
                                               "  Description: Says \"hi\"\tand \\ more\n"
                                               "  MAC Address: 00:20:09:00:00:01\n"
                                               "  Adapter Version: Rev. B2\n"
                                               "  Connection\n"
                                               "    Link: Connected\n"
                                               "  Last diagnostic run\n"
                                               "    No run was made yet.\n"
                                               "  Tests run for this report\n"
                                               "    passed  Loopback test\n"
                                               "    passed  Register test\n"
                                               "    Result: Diagnostic test passed.\n\n"))
        << text.out;
    // With no status= line and an unreadable statusjson, the tests follow the description
    // directly. The result text is that of the failed test, although the other one passed.
    EXPECT_NE(std::string::npos, text.out.find("Adapter: Status Two  (plug-in " + SimStat() + ")\n"
                                               "  Adapter Instance ID: SIM\\0002\n"
                                               "  Description: Status Two\n"
                                               "  Tests run for this report\n"
                                               "    passed  Loopback test\n"
                                               "    FAILED  Register test\n"
                                               "    Result: The simulated cable is unplugged.\n\n"))
        << text.out;
    EXPECT_NE(std::string::npos, text.out.find("Adapter: Plain  (plug-in " + SimA() + ")\n"
                                               "  Adapter Instance ID: SIM\\0003\n"
                                               "  Description: Plain\n"
                                               "  Tests run for this report\n"
                                               "    passed  Loopback test\n"
                                               "    Result: Diagnostic test passed.\n"))
        << text.out;
}

TEST_F(ReportCommandTest, ExitCodesFollowTheTestCommand)
{
    // testsRun is whether the report shows a test section, which is apart from the exit code:
    // "report" with "0" shows one and ends with 0, "--no-tests" shows none and ends with 0 even
    // where a test would fail.
    struct Case {
        const char* arguments;
        const char* secondTestResult;
        DWORD exitCode;
        bool testsRun;
    } cases[] = {
        { "report", "0", 0, true },
        { "report", "9", 1, true },
        { "report --adapter 0", "9", 0, true },   // only the adapter whose tests pass
        { "report --no-tests", "9", 0, false },   // the report was made
        { "--json report", "9", 1, true },
        { "--json report --no-tests", "9", 0, false },
    };
    for (const Case& c : cases) {
        // Cleared first so that the old holders are destroyed before the new ones are made; the
        // other way round their destructors would run after the new scenarios were set.
        m_scenarios.clear();
        SetScenario("SIMSTAT", StatusScenario(c.secondTestResult));
        SetScenario("SIMA", PLAIN_SCENARIO);
        DiagResult result = RunDiag(c.arguments);
        EXPECT_EQ(c.exitCode, result.exitCode) << c.arguments << " with " << c.secondTestResult << "\n" << result.err;
        // From here to the end of the loop body, json is this flag and hides the type of that
        // name.
        bool json = std::string(c.arguments).find("--json") != std::string::npos;
        bool testsShown = json ? !ParseStrictly(result.out)["adapters"][0]["tests"].is_null()
                               : result.out.find("Tests run for this report") != std::string::npos;
        EXPECT_EQ(c.testsRun, testsShown) << c.arguments << "\n" << result.out;
    }
}

TEST_F(ReportCommandTest, NoTestsLeavesTheRunOut)
{
    DiagResult text = RunDiag("report --no-tests");
    EXPECT_EQ(0u, text.exitCode);
    EXPECT_EQ(std::string::npos, text.out.find("Tests run for this report")) << text.out;
    // The plug-in's own account of its last run is status, not a test of this report, so it stays.
    EXPECT_NE(std::string::npos, text.out.find("    No run was made yet.\n")) << text.out;
}

TEST_F(ReportCommandTest, JsonIsOneStrictDocumentWithTheSameSections)
{
    DiagResult result = RunDiag("--json report");
    EXPECT_EQ(1u, result.exitCode);
    json report = ParseStrictly(result.out);
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ((json { { "name", "kr220diag" }, { "version", KR220_VERSION_TEXT } }), report["program"]);
    ASSERT_TRUE(report["made"].is_string());
    // The whole string must match: seconds and a numeric offset from UTC are required, so a time
    // ending in "Z" fails.
    EXPECT_TRUE(std::regex_match(report["made"].get<std::string>(),
                                 std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}")))
        << report["made"];
    EXPECT_TRUE(report["windows"]["major"].is_number_unsigned()) << report["windows"];
    EXPECT_TRUE(report["windows"]["build"].is_number_unsigned()) << report["windows"];
    EXPECT_EQ((json::array({ { { "file", SimStat() }, { "version", nullptr } },
                             { { "file", SimA() }, { "version", nullptr } } })),
              report["plugins"]);
    ASSERT_EQ(3u, report["adapters"].size());

    const json& first = report["adapters"][0];
    EXPECT_EQ(0, first["index"]);
    EXPECT_EQ("Status One", first["name"]);
    EXPECT_EQ(SimStat(), first["plugin"]);
    EXPECT_TRUE(first["error"].is_null());
    EXPECT_EQ((json::array({ { { "name", "Adapter Instance ID" }, { "key", "instanceId" }, { "value", "SIM\\0001" } },
                             { { "name", "Description" }, { "key", "description" }, { "value", "Says \"hi\"\tand \\ more" } },
                             { { "name", "MAC Address" }, { "key", "macAddress" }, { "value", "00:20:09:00:00:01" } },
                             { { "name", "Adapter Version" }, { "key", "adapterVersion" }, { "value", "Rev. B2" } } })),
              first["general"]);
    // The plug-in's object as it gave it, numbers still numbers.
    EXPECT_EQ(json::parse(STATUS_JSON), first["status"]);
    // A value turned into floating point or text on its way through the host would fail here.
    EXPECT_TRUE(first["status"]["activity"]["bytesSent"].is_number_unsigned());
    EXPECT_EQ("passed", first["tests"]["outcome"]);
    EXPECT_EQ((json::array({ { { "index", 0 }, { "name", "Loopback test" }, { "outcome", "passed" } },
                             { { "index", 1 }, { "name", "Register test" }, { "outcome", "passed" } } })),
              first["tests"]["list"]);
    EXPECT_EQ((json { { "code", 0 }, { "passed", true }, { "text", "Diagnostic test passed." } }), first["tests"]["result"]);

    // What is not one JSON object does not go into the document.
    const json& second = report["adapters"][1];
    // The bad text costs this adapter its status alone; its tests are still reported and the
    // document as a whole still parses.
    EXPECT_TRUE(second["status"].is_null()) << second;
    EXPECT_EQ("failed", second["tests"]["outcome"]);
    EXPECT_EQ(false, second["tests"]["result"]["passed"]);
    // A plug-in without NicStatusReport: no status, the host as ever.
    const json& plain = report["adapters"][2];
    EXPECT_EQ(SimA(), plain["plugin"]);
    EXPECT_TRUE(plain["status"].is_null());
    EXPECT_EQ("passed", plain["tests"]["outcome"]);

    // Here --json follows the command, above it came before; both places must work.
    DiagResult untested = RunDiag("report --json --no-tests");
    EXPECT_EQ(0u, untested.exitCode);
    json document = ParseStrictly(untested.out);
    for (const json& adapter : document["adapters"])
        EXPECT_TRUE(adapter["tests"].is_null()) << adapter;
    EXPECT_EQ(json::parse(STATUS_JSON), document["adapters"][0]["status"]);
}

TEST_F(ReportCommandTest, OutputWritesATextFileForNotepadAndReplacesAnOldOneWhole)
{
    std::string file = m_folder + "\\report.txt";
    {
        std::ofstream old(file, std::ios::binary);
        // Far longer than the report, so writing over the start without cutting the file would
        // leave x's at its end, where the check below looks.
        old << std::string(100000, 'x');
    }
    DiagResult written = RunDiag("report --no-tests --output \"" + file + "\"");
    EXPECT_EQ(0u, written.exitCode) << written.err;
    EXPECT_EQ("", written.out);
    std::string bytes = ReadFileBytes(file);
    ASSERT_EQ("\xEF\xBB\xBF", bytes.substr(0, 3));
    EXPECT_EQ(std::string::npos, bytes.find('x', bytes.size() - 10)) << "nothing of the old file is left";
    // The byte order mark checked above fills the first three bytes, so a line feed found here has
    // a byte before it and at - 1 cannot wrap.
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
        ASSERT_EQ('\r', bytes[at - 1]) << "a line ends without CR at " << at;
    // The same report as on standard output.
    DiagResult shown = RunDiag("report --no-tests");
    std::string lines = std::regex_replace(bytes.substr(3), std::regex("\r\n"), "\n");
    EXPECT_EQ(WithoutTime(shown.out), WithoutTime(lines));
    // A temporary file left beside the report would show up here.
    EXPECT_EQ((std::vector<std::string> { "report.txt" }), FolderEntries(m_folder));

    std::string jsonFile = m_folder + "\\report.json";
    DiagResult document = RunDiag("report --json --no-tests --output \"" + jsonFile + "\"");
    EXPECT_EQ(0u, document.exitCode) << document.err;
    std::string jsonBytes = ReadFileBytes(jsonFile);
    EXPECT_EQ('{', jsonBytes[0]) << "a JSON file has no byte order mark";
    EXPECT_EQ("Status One", ParseStrictly(jsonBytes)["adapters"][0]["name"]);
}

TEST_F(ReportCommandTest, AFileThatCannotBeWrittenIsAMessageAFailureAndNoFile)
{
    // A folder that is not there, and a name that is a folder's.
    std::string occupied = m_folder + "\\occupied";
    CreateDirectoryA(occupied.c_str(), nullptr);
    const std::string cases[] = { m_folder + "\\missing\\report.txt", occupied };
    for (const std::string& file : cases) {
        for (const char* kind : { "", "--json " }) {
            DiagResult result = RunDiag(std::string("report --no-tests ") + kind + "--output \"" + file + "\"");
            // A code of its own: 1 tells of a failed or stopped test run and 2 of a wrong command
            // line.
            EXPECT_EQ(5u, result.exitCode) << file;
            EXPECT_EQ(0u, result.err.find("kr220diag.exe: the report could not be written to \"" + file + "\": "))
                << result.err;
            // The mark is three characters, so the reason starts at its position + 3. A size above
            // position + 4 asks for at least two characters there, so a line feed alone is not
            // taken for a reason.
            EXPECT_GT(result.err.size(), result.err.find("\": ") + 4) << "the system's reason follows: " << result.err;
            EXPECT_EQ("", result.out);
            EXPECT_EQ((std::vector<std::string> { "occupied" }), FolderEntries(m_folder)) << "nothing is left behind";
            // An empty list could also mean that the folder is gone, but the line before has shown
            // that it is still there.
            EXPECT_EQ((std::vector<std::string> {}), FolderEntries(occupied));
        }
    }
}

TEST_F(ReportCommandTest, VersionAndTheWindowsWayToAskForHelp)
{
    DiagResult version = RunDiag("--version");
    EXPECT_EQ(0u, version.exitCode);
    EXPECT_EQ(std::string("kr220diag.exe ") + KR220_VERSION_TEXT + "\n", version.out);
    EXPECT_EQ("", version.err);

    DiagResult help = RunDiag("--help");
    DiagResult windowsHelp = RunDiag("/?");
    EXPECT_EQ(0u, windowsHelp.exitCode);
    EXPECT_EQ(help.out, windowsHelp.out);
    EXPECT_NE(std::string::npos, windowsHelp.out.find("report")) << windowsHelp.out;
    EXPECT_NE(std::string::npos, windowsHelp.out.find("--primary")) << windowsHelp.out;
    EXPECT_NE(std::string::npos, RunDiag("report /?").out.find("--no-tests"));
}

TEST_F(ReportCommandTest, PrimaryPicksTheAdapterSoItTakesNoOtherChoiceAndNoList)
{
    // The complaint is compared as the start of the message. An empty one asks only for the
    // program's name in front, so the wording of the last two cases is left open.
    struct Case {
        const char* arguments;
        const char* complaint;
    } cases[] = {
        { "report --primary --adapter 0", "--adapter and --primary each pick the adapter: give one of them" },
        { "--adapter 0 test --primary", "--adapter and --primary each pick the adapter: give one of them" },
        { "list --primary", "--primary is for the test, status and report commands" },
        { "status --no-tests", "" },
        { "report --output", "" },
    };
    for (const Case& c : cases) {
        DiagResult result = RunDiag(c.arguments);
        EXPECT_EQ(2u, result.exitCode) << c.arguments;
        EXPECT_EQ(0u, result.err.find(std::string("kr220diag.exe: ") + c.complaint)) << c.arguments << "\n" << result.err;
        EXPECT_NE(std::string::npos, result.err.find("\nUsage: ")) << result.err;
    }
}

TEST_F(ReportCommandTest, CtrlCStopsTheRunAndTheReportTellsOfIt)
{
    m_scenarios.clear();
    SetScenario("SIMSTAT", "adapter=Slow\ntest=7:0:3000\ntest=8:0\nadapter=Next\ntest=7:0\n");
    SetScenario("SIMA", PLAIN_SCENARIO);
    // RunDiag would wait for the end, but this test has to act while the program is running, so it
    // handles the process itself.
    ChildProcess process(DistFolder() + "kr220diag.exe", "--json report", ChildOptions { true, true });
    ASSERT_TRUE(process.Started());
    // Once the plug-in is loaded a Ctrl+C counts as a stop, as in the test command.
    ASSERT_TRUE(process.WaitForModule("SIMSTAT.DLL"));
    Sleep(1000);   // most likely inside the first test; before it, the adapter is not tested
    ASSERT_TRUE(process.SendCtrlC());
    // No test has failed here; a run that was stopped does not count as passed either.
    EXPECT_EQ(1u, process.WaitForExit(60000));
    // The report is still made, whole, and tells how far the run came.
    json report = ParseStrictly(process.Output());
    // Must stop the test on a mismatch: the next line turns an outcome into a string, which throws
    // when the value is null.
    ASSERT_EQ(3u, report["adapters"].size());
    std::string first = report["adapters"][0]["tests"]["outcome"];
    EXPECT_TRUE(first == "stopped" || first == "not tested") << first;
    EXPECT_EQ("not tested", report["adapters"][1]["tests"]["outcome"]);
    EXPECT_EQ("not tested", report["adapters"][2]["tests"]["outcome"]);
}
