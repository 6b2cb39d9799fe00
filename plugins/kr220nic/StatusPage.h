// CStatusPage: the page the plug-in adds to the host's sheet for its adapter,
// in the manner of the system's adapter Status and Details dialogs: the
// connection, the traffic with a graph of the last minute, the addresses and
// the last diagnostic run. It reads the system only while it is shown, every
// two seconds: the link and the counters on the window's thread, the
// addresses (whose reading takes milliseconds) on a thread of their own, so
// that a refresh keeps the window answering. "Copy" and "Save Report..."
// give the host's whole support
// report, or this adapter's sections where the host makes none.
#pragma once
#include "PropertySheet.h"
#include "AdapterList.h"
#include "StatusGraph.h"
#include "StatusReport.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

class CStatusPage : public CPropertyPage {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT REFRESH_MS = 2000;
    static constexpr UINT_PTR REFRESH_TIMER = 1;

    CStatusPage(int index, const AdapterEntry& adapter);
    ~CStatusPage() override;

    BOOL OnInitDialog() override;

    // One reading of the addresses, on a thread of its own.
    struct AddressReading;

private:
    static DWORD WINAPI ReadAddresses(void* reading);
    LRESULT OnShowWindow(WPARAM shown, LPARAM reason);
    void OnTimer(UINT_PTR id);
    LRESULT OnResume(WPARAM, LPARAM);
    LRESULT OnAddressesRead(WPARAM, LPARAM reading);
    LRESULT OnMeasureItem(WPARAM, LPARAM item);
    LRESULT OnDrawItem(WPARAM, LPARAM item);
    void OnCopy();
    void OnSave();

    void StartRefreshing();
    void StopRefreshing();
    // Reads the adapter's link and counters now and shows them, and starts
    // a reading of its addresses unless one is under way.
    void Refresh();
    void StartAddressRead();
    void ShowText(int id, const std::string& text);
    void ShowLines(int id, const std::vector<StatusLine>& lines);
    void DrawListItem(const DRAWITEMSTRUCT& item);
    // The host's whole report, else this adapter's sections alone (UTF-8, CRLF).
    std::string MakeReport();
    void ShowProblem(const std::wstring& text);
    // The graph's line width: 1 pixel at 96 DPI, scaled.
    int GraphLineWidth() const;

    int m_index;
    AdapterEntry m_adapter;
    CRateHistory m_history;
    bool m_shown = false;        // the sheet shows this page
    bool m_refreshing = false;   // the refresh timer runs
    std::shared_ptr<AddressReading> m_addressReading;   // the reading under way, if any
    bool m_addressesKnown = false;
    AdapterAddresses m_addresses;   // as last read
    std::map<int, std::string> m_texts;   // what each control shows, by id
    std::map<int, std::vector<std::string>> m_lines;   // what each list shows
};
