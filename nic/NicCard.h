// CNicCard: the program's handle on one adapter of a plug-in. Its operations
// forward to the plug-in; failures become CDiagErr exceptions carrying the
// plug-in's own message.
#pragma once
#include "LogDocument.h"
#include "NicDll.h"
#include <string>

class CPropertyPage;

class CNicCard : public CObject {
public:
    CNicCard(CNicDll* dll, int index);

    // Makes this adapter the plug-in's selected one: UnSelectCard, then
    // SelectCard. Throws CDiagErr with the plug-in's text on failure.
    int Select();
    // Loads string id of the plug-in into text, however long; returns its
    // length. Throws CDiagErr when the plug-in has no such string.
    int LoadDllString(CString& text, UINT id);
    // TestName of the plug-in: 0 for no such test, else the string id of the
    // test's name. Throws CDiagErr when the plug-in reports a failure.
    int GetTestName(int test);
    int RunTest(int test) { return m_dll->m_entry.RunTest(test); }
    CPropertyPage* GetNicTab() { return m_dll->m_entry.GetNicTab(); }
    int GetSummaryValue(int item, char* text) { return m_dll->m_entry.CardSummaryValue(item, text); }
    int GetFramesSent() { return m_dll->m_entry.NumberFramesSent(); }
    int GetFramesReceived() { return m_dll->m_entry.NumberFramesReceived(); }
    int RestartNic() { return m_dll->m_entry.RestartNIC(); }
    // The adapter's status sections from the plug-in's optional
    // NicStatusReport: text (UTF-8, CRLF) or one JSON object. False, with
    // text empty, when the plug-in has no such entry or tells nothing of
    // this adapter. Needs no selection.
    bool ReadStatusReport(bool json, std::string& text);
    // Hands a text to the adapter's log.
    void AddLogText(const CString* text);

    CLogDocument m_log;
    // The name the plug-in gave the adapter when it was listed.
    CString m_name;
    CNicDll* m_dll;   // not owned
    int m_index;
};
