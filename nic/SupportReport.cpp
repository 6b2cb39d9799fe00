/*
 * Gathers first and formats later. The constructor takes the time, the Windows version and the
 * plug-in versions; AddAdapter then asks the plug-in for one adapter's facts and status and stores
 * the answers; Text and Json only lay out what is stored and call no plug-in. The form given to
 * the constructor decides which status AddAdapter fetches, so the other form's output would lack
 * the status sections. An adapter whose facts cannot be read still gets its entry, with the
 * reason.
 */
#include "SupportReport.h"
#include "AdapterSet.h"
#include "CardFacts.h"
#include "DiagErr.h"
#include "FileVersionInfo.h"
#include "GeneralFacts.h"
#include "NicCard.h"
#include "SystemText.h"
#include "TextEncoding.h"
#include "kr220version.h"
#include <cstdio>
#include <map>
#include <windows.h>

namespace {

const char CRLF[] = "\r\n";

// A plug-in's text that is not UTF-8 is taken as the system's code page.
std::string AsUtf8(const std::string& text)
{
    // Without an output buffer the call only measures, and MB_ERR_INVALID_CHARS makes it return 0
    // for malformed UTF-8. Empty text is let through first because a zero length is itself an
    // error and would also give 0.
    if (text.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                            static_cast<int>(text.size()), nullptr, 0) > 0)
        return text;
    return AnsiToUtf8(text);
}

// Local time now as "yyyy-mm-dd hh:mm" and as ISO 8601 with its offset from UTC.
void ReadTimeNow(std::string& shown, std::string& iso)
{
    FILETIME utc;
    GetSystemTimeAsFileTime(&utc);
    FILETIME local;
    FileTimeToLocalFileTime(&utc, &local);
    SYSTEMTIME time;
    FileTimeToSystemTime(&local, &time);
    auto ticks = [](const FILETIME& t) {
        return static_cast<long long>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    const long long TICKS_PER_MINUTE = 600000000LL;
    // Both values come from the same clock reading, so their difference is purely the zone's
    // offset. FILETIME counts 100 ns ticks: at UTC+5:30 the difference is 198,000,000,000 ticks,
    // which gives 330 minutes.
    long long offset = (ticks(local) - ticks(utc)) / TICKS_PER_MINUTE;
    char text[64];
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
             time.wMinute);
    shown = text;
    // The sign is printed on its own, so the parts must be positive: -210 minutes gives 210, then
    // "-03:30". Dividing -210 itself would put a second minus on the hours and one on the minutes.
    long long size = offset < 0 ? -offset : offset;
    snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u%c%02lld:%02lld", time.wYear, time.wMonth, time.wDay,
             time.wHour, time.wMinute, time.wSecond, offset < 0 ? '-' : '+', size / 60, size % 60);
    iso = text;
}

// The Windows version as the program sees it.
void ReadWindowsVersion(std::string& text, ReportJson& json)
{
    OSVERSIONINFOEXA version = {};
    // GetVersionExA tells by this size which structure it was handed; it must be set before the
    // call, or the call fails.
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version))) {
        text = "unknown";
        json = nullptr;
        return;
    }
    std::string servicePack = AnsiToUtf8(version.szCSDVersion);
    char line[160];
    snprintf(line, sizeof line, "Windows %lu.%lu (build %lu)", version.dwMajorVersion, version.dwMinorVersion,
             version.dwBuildNumber);
    text = line;
    if (!servicePack.empty())
        text += " " + servicePack;
    json = { { "major", version.dwMajorVersion },
             { "minor", version.dwMinorVersion },
             { "build", version.dwBuildNumber },
             { "servicePack", servicePack },
             { "text", text } };
}

// The file version of a loaded module: "a.b.c.d"; empty when it has none.
std::string FileVersionOf(HMODULE module)
{
    CFileVersionInfo info;
    if (!module || !info.Load(module))
        return "";
    char text[64];
    snprintf(text, sizeof text, "%u.%u.%u.%u", HIWORD(info.m_fixed.dwFileVersionMS),
             LOWORD(info.m_fixed.dwFileVersionMS), HIWORD(info.m_fixed.dwFileVersionLS),
             LOWORD(info.m_fixed.dwFileVersionLS));
    return text;
}

// The plug-in's lines, each indented under the adapter; its own line ends
// (CRLF or LF) become CRLF.
std::string Indented(const std::string& text, const char* indent)
{
    std::string result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines get no indent, so no trailing blanks appear. "a\r\n\r\nb" becomes the
        // indented a, an empty line and the indented b, each ended by CRLF. A final line end in
        // the text adds no extra empty line, because start then equals the size and the loop
        // stops.
        result += (line.empty() ? std::string() : indent + line) + CRLF;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return result;
}

} // namespace

CSupportReport::CSupportReport(const std::string& programName, const CAdapterSet& adapters, Form form)
    : m_form(form), m_programName(programName)
{
    ReadTimeNow(m_made, m_madeIso);
    ReadWindowsVersion(m_windowsText, m_windows);
    for (int index = 0; index < adapters.PluginCount(); ++index) {
        const CNicDll* dll = adapters.Plugin(index);
        m_plugins.push_back({ AnsiToUtf8(dll->m_fileName->GetString()), FileVersionOf(dll->m_hModule) });
    }
}

void CSupportReport::AddAdapter(CNicCard& card, int index, const AdapterExtras& extras)
{
    Adapter adapter;
    adapter.index = index;
    adapter.name = AnsiToUtf8(card.m_name.GetString());
    adapter.plugin = AnsiToUtf8(card.m_dll->m_fileName->GetString());
    adapter.tests = extras.tests;
    adapter.error = extras.factsNotRead;
    if (adapter.error.empty()) {
        try {
            // The summary calls answer for the plug-in's selected adapter, so this must come
            // before the walk.
            card.Select();
            std::map<int, std::string> values;
            // Values are collected by index first because the facts are wanted in the table's
            // order, not the plug-in's. The table is gone through only after the whole walk, so a
            // CDiagErr on the way leaves the general list empty.
            WalkCardSummary(card, [&values](int item, const char* value) { values[item] = value; });
            for (const GeneralFact& fact : GENERAL_FACTS) {
                auto value = values.find(fact.index);
                // An unlabelled line without a value is not seen on the page.
                if (value == values.end() || (!*fact.label && value->second.empty()))
                    continue;
                adapter.general.push_back({ fact.name, fact.key, AnsiToUtf8(value->second) });
            }
        } catch (CDiagErr* e) {
            // The text is copied out before the exception is deleted. Trailing line ends are then
            // cut, since the report adds its own; the message for a missing string, for one, ends
            // in a newline.
            std::string text = ExceptionText(e);
            e->Delete();
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            adapter.error = AnsiToUtf8(text);
        }
    }

    // Reading the status needs no selection, so it is done even when the facts were skipped or
    // failed.
    std::string status;
    if (m_form == Form::Text && card.ReadStatusReport(false, status))
        adapter.statusText = AsUtf8(status);
    if (m_form == Form::Json && card.ReadStatusReport(true, status)) {
        // Only a well-formed object goes into the document; anything else
        // would break it for every reader.
        ReportJson parsed = ReportJson::parse(status, nullptr, false);
        // With exceptions turned off, parse marks bad input as a discarded value, which is not an
        // object either, so one test covers both cases and the status stays null.
        if (parsed.is_object())
            adapter.status = parsed;
    }
    m_adapters.push_back(adapter);
}

void CSupportReport::AppendTests(const ReportJson& tests, std::string& text)
{
    text += std::string("  Tests run for this report") + CRLF;
    // Const operator[] must not be given a key that is absent, hence the contains test before it,
    // here and for "result" below.
    if (tests.contains("list") && tests["list"].is_array()) {
        for (const auto& test : tests["list"]) {
            std::string outcome = test.value("outcome", "");
            std::string column = outcome == "failed" ? "FAILED" : outcome;
            // Pads or cuts the outcome to eight characters so that the names line up: "FAILED"
            // gets two blanks.
            column.resize(8, ' ');
            text += "    " + column + test.value("name", "") + CRLF;
        }
    }
    // Either branch yields a temporary, a copy or a null value, which the const reference keeps
    // alive until the function ends.
    const ReportJson& result = tests.contains("result") ? tests["result"] : ReportJson();
    if (result.is_object() && result.contains("text") && result["text"].is_string())
        text += "    Result: " + result["text"].get<std::string>() + CRLF;
    else
        text += "    Result: " + tests.value("outcome", std::string()) + CRLF;
}

std::string CSupportReport::Text() const
{
    std::string text = std::string("kr220dia support report") + CRLF;
    text += "Program: " + m_programName + " " + KR220_VERSION_TEXT + "   Made: " + m_made + CRLF;
    text += "Windows: " + m_windowsText + CRLF;
    std::string plugins;
    for (const Plugin& plugin : m_plugins) {
        if (!plugins.empty())
            plugins += ", ";
        plugins += plugin.file + " " + (plugin.version.empty() ? std::string("(no version information)") : plugin.version);
    }
    text += "Plug-ins: " + (plugins.empty() ? std::string("none") : plugins) + CRLF;
    if (m_adapters.empty())
        text += std::string(CRLF) + "No adapter was found." + CRLF;
    for (const Adapter& adapter : m_adapters) {
        text += std::string(CRLF) + "Adapter: " + adapter.name + "  (plug-in " + adapter.plugin + ")" + CRLF;
        if (!adapter.error.empty())
            text += "  The General page's facts could not be read: " + adapter.error + CRLF;
        for (const Fact& fact : adapter.general)
            text += "  " + fact.name + ": " + fact.value + CRLF;
        text += Indented(adapter.statusText, "  ");
        // Null means that no tests were run for the report, and the section is then left out
        // altogether.
        if (!adapter.tests.is_null())
            AppendTests(adapter.tests, text);
    }
    return text;
}

ReportJson CSupportReport::Json() const
{
    ReportJson plugins = ReportJson::array();
    // A default-made ReportJson is null, so a plug-in without a version, like an adapter without
    // an error below, shows null rather than an empty string.
    for (const Plugin& plugin : m_plugins)
        plugins.push_back({ { "file", plugin.file },
                            { "version", plugin.version.empty() ? ReportJson() : ReportJson(plugin.version) } });
    ReportJson adapters = ReportJson::array();
    for (const Adapter& adapter : m_adapters) {
        ReportJson general = ReportJson::array();
        for (const Fact& fact : adapter.general)
            general.push_back({ { "name", fact.name }, { "key", fact.key }, { "value", fact.value } });
        adapters.push_back({ { "index", adapter.index },
                             { "name", adapter.name },
                             { "plugin", adapter.plugin },
                             { "error", adapter.error.empty() ? ReportJson() : ReportJson(adapter.error) },
                             { "general", general },
                             { "status", adapter.status },
                             { "tests", adapter.tests } });
    }
    // The library makes an object of a braced list when every element is a pair starting with a
    // string; the members keep this order because ReportJson is the ordered kind.
    return { { "program", { { "name", m_programName }, { "version", KR220_VERSION_TEXT } } },
             { "made", m_madeIso },
             { "windows", m_windows },
             { "plugins", plugins },
             { "adapters", adapters } };
}
