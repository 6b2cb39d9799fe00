// CSupportReport: the one report for a support person, made the same way for
// the dialog (the plug-in page's Copy and Save Report) and for the console's
// report command: the program's and the plug-ins' versions, when it was
// made, the Windows version, then each adapter with the General page's facts
// and, from a plug-in that has the optional NicStatusReport, its status
// sections; from the console also the run's tests. Only what the pages show.
// As text (UTF-8, CRLF, no byte order mark) or as one JSON document.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class CAdapterSet;
class CNicCard;

// JSON objects keep their members in the order the report writes them.
using ReportJson = nlohmann::ordered_json;

class CSupportReport {
public:
    // Which of Text() and Json() is wanted: a plug-in's status is asked for
    // in that form only.
    enum class Form { Text, Json };
    // programName: the program file's base name ("kr220dia", "kr220diag").
    // The time and the Windows version are read now; the plug-ins are those
    // of the set.
    CSupportReport(const std::string& programName, const CAdapterSet& adapters, Form form);

    // What is known of one adapter besides its own facts.
    struct AdapterExtras {
        // Selecting the adapter would disturb the plug-in (a run on another
        // of its adapters): the General facts are not read, and this says why.
        std::string factsNotRead;
        // The run's results, as the console writes them ({"outcome", "list",
        // "result"}); null when no tests were run for the report.
        ReportJson tests = nullptr;
    };
    // Adds an adapter (index: its place in the adapter list): selects it in
    // its plug-in and reads its facts, and reads its status. The plug-in's
    // selection is left on this adapter.
    void AddAdapter(CNicCard& card, int index, const AdapterExtras& extras);

    // The report as text (Form::Text): UTF-8, lines ended by CRLF, no byte order mark.
    std::string Text() const;
    // The same sections as one JSON document (Form::Json).
    ReportJson Json() const;

private:
    struct Fact {
        std::string name;
        std::string key;
        std::string value;   // UTF-8
    };
    struct Adapter {
        int index;
        std::string name;     // UTF-8
        std::string plugin;   // UTF-8
        std::string error;    // the plug-in's or the report's reason the facts are missing
        std::vector<Fact> general;
        std::string statusText;          // empty when the plug-in tells none
        ReportJson status = nullptr;     // null when the plug-in tells none
        ReportJson tests = nullptr;
    };
    struct Plugin {
        std::string file;
        std::string version;   // empty when the file has no version resource
    };

    static void AppendTests(const ReportJson& tests, std::string& text);

    Form m_form;
    std::string m_programName;
    std::string m_made;        // "yyyy-mm-dd hh:mm"
    std::string m_madeIso;     // ISO 8601 with the offset from UTC
    std::string m_windowsText;
    ReportJson m_windows;
    std::vector<Plugin> m_plugins;
    std::vector<Adapter> m_adapters;
};
