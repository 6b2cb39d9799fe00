#include "StatusPage.h"
#include "AdapterStatus.h"
#include "LibraryLoader.h"
#include "ModuleState.h"
#include "NicState.h"
#include "ReportFile.h"
#include "StatusRecords.h"
#include "StatusSource.h"
#include "StatusText.h"
#include "SystemText.h"
#include "TextEncoding.h"
#include "WholeFile.h"
#include "Kr220NicResource.h"
#include <commdlg.h>
#include <memory>
#include <shlobj.h>

namespace {

// Posted by the graph's painting when the page shows again after a tick
// found it hidden (the host's window went to the tray): refreshing resumes.
const UINT WM_RESUME_REFRESHING = WM_APP + 1;
// Posted by the addresses' reading thread with the reading it has filled.
const UINT WM_ADDRESSES_READ = WM_APP + 2;
const char SUPPORT_REPORT_MESSAGE[] = "Kr220dia.SupportReport";
const int REPORT_TRIES = 3;
const int CLIPBOARD_TRIES = 10;
const DWORD CLIPBOARD_WAIT_MS = 20;
const char UTF8_BOM[] = "\xEF\xBB\xBF";

struct ValueControl {
    int id;
    size_t line;   // the line of its section
};

// The Connection and Activity values and the line of their section they show.
const ValueControl CONNECTION_VALUES[] = {
    { IDC_STATUS_LINK, 0 }, { IDC_STATUS_SPEED, 1 }, { IDC_STATUS_TYPE, 2 }, { IDC_STATUS_MTU, 3 }, { IDC_STATUS_MAC, 4 },
};
const ValueControl ACTIVITY_VALUES[] = {
    { IDC_STATUS_BYTES_SENT, 0 },    { IDC_STATUS_BYTES_RECEIVED, 1 },    { IDC_STATUS_FRAMES_SENT, 2 },
    { IDC_STATUS_FRAMES_RECEIVED, 3 }, { IDC_STATUS_ERRORS_SENT, 4 },     { IDC_STATUS_ERRORS_RECEIVED, 5 },
    { IDC_STATUS_DISCARDS_SENT, 6 }, { IDC_STATUS_DISCARDS_RECEIVED, 7 }, { IDC_STATUS_RATE_SENT, 8 },
    { IDC_STATUS_RATE_RECEIVED, 9 },
};

// What the addresses' reading thread holds: its share of the reading, and a
// reference to this module, so that the plug-in stays loaded until the
// thread has ended.
struct AddressThread {
    std::shared_ptr<CStatusPage::AddressReading> reading;
    HMODULE module;
};

CSystemLibrary g_dialogs("comdlg32.dll");
CSystemLibrary g_shell("shell32.dll");

std::wstring DocumentsFolder()
{
    using Function = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    wchar_t path[MAX_PATH] = L"";
    auto getFolder = g_shell.Load() ? g_shell.Find<Function>("SHGetFolderPathW") : nullptr;
    if (!getFolder || FAILED(getFolder(nullptr, CSIDL_PERSONAL, nullptr, 0, path)))
        return std::wstring();
    return path;
}

bool PutOnClipboard(HWND owner, const std::wstring& text)
{
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (!memory)
        return false;
    memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    // Another program may hold the clipboard for a moment.
    bool opened = false;
    for (int attempt = 0; attempt < CLIPBOARD_TRIES && !(opened = OpenClipboard(owner) != FALSE); ++attempt)
        Sleep(CLIPBOARD_WAIT_MS);
    bool put = opened && EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory);
    if (opened)
        CloseClipboard();
    if (!put)
        GlobalFree(memory);
    return put;
}

// The text of a line of a list box.
std::wstring ListItemText(HWND list, UINT item)
{
    const size_t length = static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, item, 0));
    std::wstring text(length + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, item, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return text;
}

} // namespace

// The page and its reading thread share it, so that whichever lets go last
// frees it, also when the page is gone before the thread's message arrives.
struct CStatusPage::AddressReading {
    HWND page;
    AdapterEntry adapter;
    AdapterStatus status;
};

DWORD WINAPI CStatusPage::ReadAddresses(void* parameter)
{
    std::unique_ptr<AddressThread> thread(static_cast<AddressThread*>(parameter));
    HMODULE module = thread->module;
    try {
        AddressReading& reading = *thread->reading;
        ReadAdapterStatus(reading.adapter, reading.status);
        // A page that is gone takes nothing.
        ::PostMessageA(reading.page, WM_ADDRESSES_READ, 0, reinterpret_cast<LPARAM>(&reading));
    } catch (...) {
    }
    thread.reset();
    FreeLibraryAndExitThread(module, 0);
}

BEGIN_MESSAGE_MAP(CStatusPage, CPropertyPage)
    ON_MESSAGE(WM_SHOWWINDOW, &CStatusPage::OnShowWindow)
    ON_WM_TIMER()
    ON_MESSAGE(WM_RESUME_REFRESHING, &CStatusPage::OnResume)
    ON_MESSAGE(WM_ADDRESSES_READ, &CStatusPage::OnAddressesRead)
    ON_MESSAGE(WM_MEASUREITEM, &CStatusPage::OnMeasureItem)
    ON_MESSAGE(WM_DRAWITEM, &CStatusPage::OnDrawItem)
    ON_BN_CLICKED(IDC_STATUS_COPY, &CStatusPage::OnCopy)
    ON_BN_CLICKED(IDC_STATUS_SAVE, &CStatusPage::OnSave)
END_MESSAGE_MAP()

CStatusPage::CStatusPage(int index, const AdapterEntry& adapter)
    : CPropertyPage(IDD_STATUS), m_index(index), m_adapter(adapter)
{
}

CStatusPage::~CStatusPage()
{
    CNicState::Get().ForgetPage(this);
}

BOOL CStatusPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // A new window shows nothing yet; what the last one showed is gone with it.
    m_texts.clear();
    m_lines.clear();
    m_shown = false;
    m_refreshing = false;
    m_addressReading.reset();
    return TRUE;
}

LRESULT CStatusPage::OnShowWindow(WPARAM shown, LPARAM)
{
    m_shown = shown != FALSE;
    if (m_shown)
        StartRefreshing();
    else
        StopRefreshing();
    return Default();
}

void CStatusPage::OnTimer(UINT_PTR id)
{
    if (id != REFRESH_TIMER)
        return;
    // Hidden with the host's window: no more ticks until the page is painted again.
    if (!IsWindowVisible()) {
        StopRefreshing();
        return;
    }
    Refresh();
}

LRESULT CStatusPage::OnResume(WPARAM, LPARAM)
{
    if (m_shown && !m_refreshing && IsWindowVisible())
        StartRefreshing();
    return 0;
}

void CStatusPage::StartRefreshing()
{
    if (!m_refreshing)
        m_refreshing = ::SetTimer(m_hWnd, REFRESH_TIMER, REFRESH_MS, nullptr) != 0;
    Refresh();
}

void CStatusPage::StopRefreshing()
{
    if (m_refreshing)
        ::KillTimer(m_hWnd, REFRESH_TIMER);
    m_refreshing = false;
}

LRESULT CStatusPage::OnAddressesRead(WPARAM, LPARAM reading)
{
    // Only the reading under way; the page owns its share of it.
    if (!m_addressReading || reinterpret_cast<AddressReading*>(reading) != m_addressReading.get())
        return 0;
    m_addresses = m_addressReading->status.addresses;
    m_addressReading.reset();
    m_addressesKnown = true;
    StatusFacts facts;
    facts.status.addresses = m_addresses;
    facts.automaticAddressAdvice = ModuleTextUtf8(IDS_ADDRESS_AUTOMATIC);
    ShowLines(IDC_STATUS_ADDRESSES, AddressLines(facts));
    return 0;
}

void CStatusPage::StartAddressRead()
{
    if (m_addressReading)
        return;
    auto reading = std::make_shared<AddressReading>(AddressReading{ m_hWnd, m_adapter, AdapterStatus() });
    auto thread = std::make_unique<AddressThread>(AddressThread{ reading, nullptr });
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&ReadAddresses),
                            &thread->module))
        return;
    HANDLE handle = CreateThread(nullptr, 0, &ReadAddresses, thread.get(), 0, nullptr);
    if (!handle) {
        FreeLibrary(thread->module);
        return;
    }
    thread.release();   // the thread's now
    CloseHandle(handle);
    m_addressReading = reading;
}

void CStatusPage::Refresh()
{
    StatusFacts facts;
    ReadAdapterTraffic(m_adapter, facts.status);
    facts.status.addresses = m_addresses;
    const ULONG64 now = GetTickCount64();
    facts.rate = CStatusRecords::Get().Measure(m_index, facts.status.counters, now);
    if (facts.rate.measured)
        m_history.Add({ now, facts.rate.sentPerSecond, facts.rate.receivedPerSecond });
    facts.run = RunReportOf(m_index);
    facts.automaticAddressAdvice = ModuleTextUtf8(IDS_ADDRESS_AUTOMATIC);

    std::vector<StatusLine> connection = ConnectionLines(facts);
    for (const ValueControl& value : CONNECTION_VALUES)
        ShowText(value.id, connection[value.line].value);
    std::vector<StatusLine> activity = ActivityLines(facts);
    for (const ValueControl& value : ACTIVITY_VALUES)
        ShowText(value.id, activity[value.line].value);
    ShowText(IDC_STATUS_SCALE, "Top " + RateText(m_history.ScaleTop(now)) + ", last 60 s\nFilled: received; line: sent");
    if (m_addressesKnown)
        ShowLines(IDC_STATUS_ADDRESSES, AddressLines(facts));
    ShowLines(IDC_STATUS_LAST_RUN, LastRunLines(facts));
    ::InvalidateRect(GetDlgItem(IDC_STATUS_GRAPH), nullptr, FALSE);
    StartAddressRead();
}

void CStatusPage::ShowText(int id, const std::string& text)
{
    std::string& shown = m_texts[id];
    if (shown == text)
        return;
    shown = text;
    SetDlgItemTextW(m_hWnd, id, WideFromUtf8(text).c_str());
}

void CStatusPage::ShowLines(int id, const std::vector<StatusLine>& lines)
{
    std::vector<std::string> texts;
    for (const StatusLine& line : lines)
        texts.push_back(LineText(line));
    std::vector<std::string>& shown = m_lines[id];
    if (shown == texts)
        return;
    shown = texts;
    CWnd list = GetDlgItem(id);
    int top = static_cast<int>(list.SendMessage(LB_GETTOPINDEX));
    list.SendMessage(WM_SETREDRAW, FALSE);
    list.SendMessage(LB_RESETCONTENT);
    for (const std::string& text : texts)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromUtf8(text).c_str()));
    list.SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(top));
    list.SendMessage(WM_SETREDRAW, TRUE);
    list.Invalidate();
}

LRESULT CStatusPage::OnMeasureItem(WPARAM, LPARAM l)
{
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
    if (item->CtlType != ODT_LISTBOX)
        return Default();
    // Each line as high as its text wrapped to the list's width.
    HWND list = ::GetDlgItem(m_hWnd, static_cast<int>(item->CtlID));
    RECT client;
    ::GetClientRect(list, &client);
    const std::wstring text = ListItemText(list, item->itemID);
    HDC dc = ::GetDC(list);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(list, WM_GETFONT, 0, 0)));
    RECT box = { 0, 0, client.right - 4 - GetSystemMetrics(SM_CXVSCROLL), 0 };
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ::ReleaseDC(list, dc);
    item->itemHeight = static_cast<UINT>(std::min<LONG>(std::max<LONG>(box.bottom, 1), 255));
    return TRUE;
}

LRESULT CStatusPage::OnDrawItem(WPARAM, LPARAM l)
{
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(l);
    if (item.CtlID == IDC_STATUS_GRAPH) {
        PaintRateGraph(item.hDC, item.rcItem, m_history, GetTickCount64(), GraphLineWidth());
        if (m_shown && !m_refreshing)
            PostMessage(WM_RESUME_REFRESHING);
        return TRUE;
    }
    if (item.CtlType == ODT_LISTBOX) {
        DrawListItem(item);
        return TRUE;
    }
    return Default();
}

void CStatusPage::DrawListItem(const DRAWITEMSTRUCT& item)
{
    if (item.itemID == static_cast<UINT>(-1)) {
        if (item.itemState & ODS_FOCUS)
            DrawFocusRect(item.hDC, &item.rcItem);
        return;
    }
    if (item.itemAction == ODA_FOCUS) {
        DrawFocusRect(item.hDC, &item.rcItem);
        return;
    }
    const std::wstring text = ListItemText(item.hwndItem, item.itemID);
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_WINDOW));
    RECT box = item.rcItem;
    box.left += 2;
    box.right -= 2;
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &box, DT_WORDBREAK | DT_NOPREFIX);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(item.hDC, &item.rcItem);
}

int CStatusPage::GraphLineWidth() const
{
    HDC dc = ::GetDC(m_hWnd);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(m_hWnd, dc);
    return std::max(1, MulDiv(1, dpi, 96));
}

std::string CStatusPage::MakeReport()
{
    static const UINT message = RegisterWindowMessageA(SUPPORT_REPORT_MESSAGE);
    HWND host = GetAncestor(m_hWnd, GA_ROOT);
    LRESULT needed = host && message ? ::SendMessageA(host, message, 0, 0) : 0;
    // The report grows between the two calls when the counters do.
    for (int attempt = 0; attempt < REPORT_TRIES && needed > 0; ++attempt) {
        std::string report(static_cast<size_t>(needed), '\0');
        LRESULT filled = ::SendMessageA(host, message, static_cast<WPARAM>(needed), reinterpret_cast<LPARAM>(report.data()));
        if (filled > 0 && filled <= needed) {
            report.resize(strnlen(report.c_str(), report.size()));
            return report;
        }
        needed = filled;
    }
    StatusFacts facts;
    if (!ReadStatusFacts(m_index, facts))
        return std::string();
    return "Adapter: " + m_adapter.name + "\r\n" + StatusReportText(facts);
}

void CStatusPage::ShowProblem(const std::wstring& text)
{
    ::MessageBoxW(m_hWnd, text.c_str(), L"Status", MB_OK | MB_ICONEXCLAMATION);
}

void CStatusPage::OnCopy()
{
    std::string report = MakeReport();
    if (!PutOnClipboard(m_hWnd, WideFromUtf8(report)))
        ShowProblem(L"The report could not be put on the clipboard: " +
                    WideFromUtf8(SystemErrorText(GetLastError())));
}

void CStatusPage::OnSave()
{
    using Function = BOOL(WINAPI*)(OPENFILENAMEW*);
    auto getSaveName = g_dialogs.Load() ? g_dialogs.Find<Function>("GetSaveFileNameW") : nullptr;
    if (!getSaveName)
        return ShowProblem(L"The system's Save As dialog could not be opened.");
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::wstring proposed = ProposedReportName(WideFromUtf8(m_adapter.name), now);
    std::wstring folder = DocumentsFolder();
    wchar_t path[MAX_PATH * 2] = L"";
    wcsncpy(path, proposed.c_str(), MAX_PATH);
    OPENFILENAMEW name = {};
    name.lStructSize = sizeof name;
    name.hwndOwner = GetAncestor(m_hWnd, GA_ROOT);
    name.lpstrFilter = L"Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0";
    name.lpstrFile = path;
    name.nMaxFile = sizeof path / sizeof path[0];
    name.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    name.lpstrTitle = L"Save Report";
    name.lpstrDefExt = L"txt";
    name.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!getSaveName(&name))
        return;
    std::string report = MakeReport();
    DWORD error = WriteWholeFile(path, UTF8_BOM + report);
    if (error != ERROR_SUCCESS)
        ShowProblem(std::wstring(L"The report could not be saved as ") + path + L": " +
                    WideFromUtf8(SystemErrorText(error)));
}
