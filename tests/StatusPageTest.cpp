// KR220NIC.DLL's Status page in the real main dialog, on this machine's
// loopback adapter: what it shows before and after a run, that it reads the
// system only while shown, Copy and Save Report with the host's report and
// without one, the system's Save As dialog driven by its window messages,
// and the page's keys. The dialog runs the tests' copy KR220FAIL.DLL, whose
// count of the plug-in's readings of the system shows a hidden page asks
// nothing.
#include "Kr220NicLoader.h"
#include "StatusPageFixture.h"
#include <gtest/gtest.h>
#include <commdlg.h>
#include <shlobj.h>
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

const UINT_PTR REFRESH_TIMER = 1;
const DWORD REFRESH_MS = 2000;
const char BOM[] = "\xEF\xBB\xBF";
// A report as a host gives it, with text beyond ASCII.
const char HOST_REPORT[] = "kr220dia support report\r\nAdapter: \xC3\xBC" "ber\r\n  Link: Connected\r\n";
const wchar_t HOST_REPORT_WIDE[] = L"kr220dia support report\r\nAdapter: \u00FCber\r\n  Link: Connected\r\n";
// Ids of the Save As dialog's file name box (the combo box, or the edit
// box of the older template).
const int FILE_NAME_COMBO = 0x47c;
const int FILE_NAME_EDIT = 0x480;

// A host window procedure put in front of the main dialog's: it answers the
// support report's message with HOST_REPORT, or as a host that makes none.
class ReportingHost {
public:
    ReportingHost(HWND dialog, bool answers) : m_dialog(dialog)
    {
        s_answers = answers;
        s_old = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }
    ~ReportingHost() { SetWindowLongPtrA(m_dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_old)); }
    static int Asked() { return s_asked; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l)
    {
        if (message == RegisterWindowMessageA("Kr220dia.SupportReport")) {
            ++s_asked;
            if (!s_answers)
                return 0;
            const size_t size = sizeof HOST_REPORT;
            if (w >= size && l)
                memcpy(reinterpret_cast<char*>(l), HOST_REPORT, size);
            return static_cast<LRESULT>(size);
        }
        return CallWindowProcA(s_old, window, message, w, l);
    }

    HWND m_dialog;
    static inline WNDPROC s_old = nullptr;
    static inline bool s_answers = false;
    static inline int s_asked = 0;
};

std::wstring ClipboardText()
{
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return L"<clipboard not opened>";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

std::string FileBytes(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<no file>";
    std::string bytes(1 << 16, '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// The files of a folder, by name.
std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// Answers the first dialog of this thread that has the given button (and the
// given caption, where one is given) by pressing the button, and keeps the
// text of its message; polled from a thread timer, beside any DialogAction.
class DialogAnswer {
public:
    DialogAnswer(int button, const char* caption = nullptr) : m_button(button), m_caption(caption)
    {
        s_all.push_back(this);
        m_timer = SetTimer(nullptr, 0, 30, &Poll);
    }
    ~DialogAnswer()
    {
        KillTimer(nullptr, m_timer);
        s_all.erase(std::find(s_all.begin(), s_all.end(), this));
    }
    bool Answered() const { return m_answered; }
    const std::string& Message() const { return m_message; }

private:
    static void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD)
    {
        for (DialogAnswer* answer : std::vector<DialogAnswer*>(s_all)) {
            if (!answer->m_answered)
                EnumThreadWindows(GetCurrentThreadId(), &Try, reinterpret_cast<LPARAM>(answer));
        }
    }
    static BOOL CALLBACK Try(HWND window, LPARAM l)
    {
        auto* self = reinterpret_cast<DialogAnswer*>(l);
        HWND button = GetDlgItem(window, self->m_button);
        if (!button || !IsWindowVisible(window) || (self->m_caption && WindowText(window) != self->m_caption))
            return TRUE;
        self->m_answered = true;
        self->m_message = WindowText(GetDlgItem(window, 0xFFFF));
        PostMessageA(button, BM_CLICK, 0, 0);
        return FALSE;
    }

    int m_button;
    const char* m_caption;
    UINT_PTR m_timer;
    bool m_answered = false;
    std::string m_message;
    static inline std::vector<DialogAnswer*> s_all;
};

// Runs a program of the machine under Wine (Wine starts a Unix program as
// it is); true when it ended with 0.
bool RunUnixProgram(std::wstring command)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, 10000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0;
}

std::wstring UnixPath(const std::wstring& path)
{
    typedef char* (__cdecl* UnixNameFn)(const wchar_t*);
    auto unixName = ProcAddress<UnixNameFn>(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    char* name = unixName ? unixName(path.c_str()) : nullptr;
    std::string text = name ? name : "";
    if (name)
        HeapFree(GetProcessHeap(), 0, name);
    return std::wstring(text.begin(), text.end());
}

// A folder that refuses every new file: made immutable, which stops root
// too, or else without write permission; unlocked and removed afterwards.
class LockedFolder {
public:
    explicit LockedFolder(const std::wstring& path) : m_path(path)
    {
        CreateDirectoryW(path.c_str(), nullptr);
        const std::wstring unixPath = UnixPath(path);
        if (!RunUnixProgram(L"Z:\\usr\\bin\\chattr +i \"" + unixPath + L"\""))
            RunUnixProgram(L"Z:\\bin\\chmod a-w \"" + unixPath + L"\"");
        HANDLE probe = CreateFileW((path + L"\\probe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        m_refuses = probe == INVALID_HANDLE_VALUE;
        if (!m_refuses) {
            CloseHandle(probe);
            DeleteFileW((path + L"\\probe").c_str());
        }
    }
    ~LockedFolder()
    {
        const std::wstring unixPath = UnixPath(m_path);
        RunUnixProgram(L"Z:\\usr\\bin\\chattr -i \"" + unixPath + L"\"");
        RunUnixProgram(L"Z:\\bin\\chmod u+w \"" + unixPath + L"\"");
        RemoveDirectoryW(m_path.c_str());
    }
    bool Refuses() const { return m_refuses; }

private:
    std::wstring m_path;
    bool m_refuses = false;
};

class StatusPageTest : public StatusPageFixture {
protected:
    void SetUp() override
    {
        // The dialog's adapters are the plug-in's, in its order.
        LoadedNicPlugin plugin;
        ASSERT_TRUE(plugin.Load());
        m_adapter = plugin.SelectLoopback();
        m_loopbackName = plugin.CardNames()[static_cast<size_t>(std::max(m_adapter, 0))];
        plugin.UnSelectCard();
        plugin.Unload();
        ASSERT_GE(m_adapter, 0);
        SetNicDlls(SEAM_PLUGIN);
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_folder = std::wstring(temp) + L"kr220status";
        CreateDirectoryW(m_folder.c_str(), nullptr);
        for (const std::wstring& name : FilesIn(m_folder))
            DeleteFileW((m_folder + L"\\" + name).c_str());
    }
    void TearDown() override
    {
        for (const std::wstring& name : FilesIn(m_folder))
            DeleteFileW((m_folder + L"\\" + name).c_str());
        RemoveDirectoryW(m_folder.c_str());
    }

    // True when the page's refresh timer was running (it is stopped then).
    static bool TimerWasRunning(HWND page) { return KillTimer(page, REFRESH_TIMER) != FALSE; }
    // Pumps until the count of readings passes count, or the time is up.
    static bool WaitForReadsPast(int count, DWORD milliseconds)
    {
        DWORD end = GetTickCount() + milliseconds;
        while (static_cast<LONG>(end - GetTickCount()) > 0 && ReadCount() <= count)
            PumpMessages(20);
        return ReadCount() > count;
    }

    // Presses Save Report... and, in the Save As dialog, saves as path.
    // Returns the name and folder the dialog proposed.
    std::pair<std::string, std::wstring> SaveAs(HWND page, const std::wstring& path, bool replaces)
    {
        std::pair<std::string, std::wstring> proposed;
        std::unique_ptr<DialogAnswer> yes;
        DialogAction save("Save Report", [&](HWND box) {
            HWND name = GetDlgItem(box, FILE_NAME_COMBO) ? GetDlgItem(box, FILE_NAME_COMBO) : GetDlgItem(box, FILE_NAME_EDIT);
            proposed.first = WindowText(name);
            wchar_t folder[MAX_PATH] = L"";
            SendMessageW(box, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
            proposed.second = folder;
            SetWindowTextW(name, path.c_str());
            if (replaces)
                yes = std::make_unique<DialogAnswer>(IDYES);
            PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        });
        SendMessageA(GetDlgItem(page, IDC_STATUS_SAVE), BM_CLICK, 0, 0);
        EXPECT_TRUE(save.Ran()) << "no Save As dialog";
        if (replaces) {
            EXPECT_TRUE(yes && yes->Answered()) << "no question whether to replace the file";
        }
        return proposed;
    }

    std::string m_loopbackName;
    std::wstring m_folder;
};

} // namespace

TEST_F(StatusPageTest, ShowsTheLoopbackConnectionAddressesAndTheLastRunTestByTest)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = ShowStatus(dialog);
        ASSERT_NE(nullptr, page);
        EXPECT_EQ("Status", SheetTabs(SheetOf(dialog)).back());
        EXPECT_EQ("Connected", Text(page, IDC_STATUS_LINK));
        EXPECT_EQ("Loopback", Text(page, IDC_STATUS_TYPE));
        EXPECT_EQ("Not available", Text(page, IDC_STATUS_SPEED));   // this Wine reports no speed
        EXPECT_GT(atoi(Text(page, IDC_STATUS_MTU).c_str()), 0);
        EXPECT_FALSE(Text(page, IDC_STATUS_BYTES_SENT).empty());
        std::vector<std::string> addresses = ListBoxItems(GetDlgItem(page, IDC_STATUS_ADDRESSES));
        EXPECT_NE(addresses.end(), std::find(addresses.begin(), addresses.end(), "IP address: 127.0.0.1/8"));
        EXPECT_EQ("DHCP: No", addresses.back());
        EXPECT_EQ(std::vector<std::string>{ "No diagnostic run was made yet." },
                  ListBoxItems(GetDlgItem(page, IDC_STATUS_LAST_RUN)));
        EXPECT_TRUE(Text(page, IDC_STATUS_SCALE).find("KB/s") != std::string::npos) << Text(page, IDC_STATUS_SCALE);

        HWND tests = OpenDiagnostics(dialog);
        Click(tests, IDC_TEST_CHIP);
        ASSERT_TRUE(WaitForIdle(tests, 30000));
        page = ShowStatus(dialog);
        std::vector<std::string> run = ListBoxItems(GetDlgItem(page, IDC_STATUS_LAST_RUN));
        ASSERT_GE(run.size(), 5u);
        EXPECT_EQ(0u, run[0].rfind("Ended: ", 0)) << run[0];
        EXPECT_EQ("Link status: Passed", run[1]);
        EXPECT_EQ("IP address: Passed", run[2]);
        for (size_t i = 1; i < run.size(); ++i)
            EXPECT_NE(std::string::npos, run[i].find(": Passed")) << run[i];
    });
}

TEST_F(StatusPageTest, ReadsNothingWhileHiddenAndRefreshesWhileShown)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = ShowStatus(dialog);
        ASSERT_NE(nullptr, page);
        ASSERT_GE(ReadCount(), 1);
        // Shown: read again every refresh.
        int count = ReadCount();
        EXPECT_TRUE(WaitForReadsPast(count, 5 * REFRESH_MS));

        // Another page on top: no timer, no reading, however long.
        Probe(dialog).Sheet().SetActivePage(0);
        PumpMessages(50);
        count = ReadCount();
        PumpMessages(2 * REFRESH_MS + 500);
        EXPECT_EQ(count, ReadCount());
        EXPECT_FALSE(TimerWasRunning(page));

        // Shown again: read at once.
        page = ShowStatus(dialog);
        EXPECT_GT(ReadCount(), count);

        // The whole window hidden (to the tray): the next tick stops the timer.
        ShowWindow(dialog.m_hWnd, SW_HIDE);
        PumpMessages(REFRESH_MS + 500);
        count = ReadCount();
        PumpMessages(2 * REFRESH_MS + 500);
        EXPECT_EQ(count, ReadCount());
        EXPECT_FALSE(TimerWasRunning(page));
        // Shown again: painting it resumes the refreshing.
        ShowWindow(dialog.m_hWnd, SW_SHOW);
        UpdateWindow(dialog.m_hWnd);
        EXPECT_TRUE(WaitForReadsPast(count, 3 * REFRESH_MS));
        PumpMessages(50);
        EXPECT_TRUE(TimerWasRunning(page));
    });
}

TEST_F(StatusPageTest, CopyPutsTheHostsReportOnTheClipboardElseThisAdaptersSections)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = ShowStatus(dialog);
        ASSERT_NE(nullptr, page);
        {
            ReportingHost host(dialog.m_hWnd, true);
            int asked = ReportingHost::Asked();
            SendMessageA(GetDlgItem(page, IDC_STATUS_COPY), BM_CLICK, 0, 0);
            EXPECT_GT(ReportingHost::Asked(), asked);
            EXPECT_EQ(std::wstring(HOST_REPORT_WIDE), ClipboardText());
        }
        {
            ReportingHost host(dialog.m_hWnd, false);
            SendMessageA(GetDlgItem(page, IDC_STATUS_COPY), BM_CLICK, 0, 0);
            std::wstring text = ClipboardText();
            std::wstring start = L"Adapter: " + std::wstring(m_loopbackName.begin(), m_loopbackName.end()) +
                                 L"\r\nConnection\r\n  Link: Connected\r\n";
            EXPECT_EQ(0u, text.rfind(start, 0)) << std::string(text.begin(), text.end());
            EXPECT_NE(std::wstring::npos, text.find(L"\r\nLast diagnostic run\r\n"));
        }
    });
}

TEST_F(StatusPageTest, SaveReportWritesTheReportWithItsMarkAndReplacesAFileWhole)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = ShowStatus(dialog);
        ASSERT_NE(nullptr, page);
        ReportingHost host(dialog.m_hWnd, true);
        const std::wstring path = m_folder + L"\\report.txt";

        SYSTEMTIME now;
        GetLocalTime(&now);
        auto proposed = SaveAs(page, path, false);
        char stamp[16];
        snprintf(stamp, sizeof stamp, "%04u%02u%02u-", now.wYear, now.wMonth, now.wDay);
        EXPECT_EQ(0u, proposed.first.rfind("kr220dia-report-" + m_loopbackName + "-" + stamp, 0)) << proposed.first;
        EXPECT_EQ(".txt", proposed.first.substr(proposed.first.size() - 4));
        wchar_t documents[MAX_PATH] = L"";
        SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents);
        EXPECT_EQ(0, lstrcmpiW(documents, proposed.second.c_str()));
        EXPECT_EQ(std::string(BOM) + HOST_REPORT, FileBytes(path));

        // Over a longer file: replaced whole, nothing else left in the folder.
        WriteBytes(path, std::string(5000, 'x'));
        SaveAs(page, path, true);
        EXPECT_EQ(std::string(BOM) + HOST_REPORT, FileBytes(path));
        EXPECT_EQ(std::vector<std::wstring>{ L"report.txt" }, FilesIn(m_folder));
    });
}

TEST_F(StatusPageTest, AFileThatCannotBeWrittenIsNamedWithTheReasonAndNothingIsLeft)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = ShowStatus(dialog);
        ASSERT_NE(nullptr, page);
        ReportingHost host(dialog.m_hWnd, true);
        LockedFolder locked(m_folder + L"\\locked");
        if (!locked.Refuses())
            GTEST_SKIP() << "no folder here refuses a new file (neither chattr nor chmod stop this user)";
        struct Case {
            const char* what;
            std::wstring path;
        } cases[] = {
            { "a folder that refuses writes", m_folder + L"\\locked\\report.txt" },
            // An old file that another program holds open cannot be replaced.
            { "a file held open", m_folder + L"\\held.txt" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const bool exists = c.path.find(L"held") != std::wstring::npos;
            HANDLE held = INVALID_HANDLE_VALUE;
            if (exists) {
                WriteBytes(c.path, "old report");
                held = CreateFileW(c.path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            }
            DialogAnswer problem(IDOK, "Status");
            SaveAs(page, c.path, exists);
            PumpMessages(200);
            ASSERT_TRUE(problem.Answered());
            const std::string message = problem.Message();
            std::string path(c.path.begin(), c.path.end());
            EXPECT_NE(std::string::npos, message.find(path)) << message;
            EXPECT_NE(std::string::npos, message.find("ccess")) << message;   // "Access denied."
            if (held != INVALID_HANDLE_VALUE)
                CloseHandle(held);
            if (exists) {
                EXPECT_EQ("old report", FileBytes(c.path));
                EXPECT_EQ(std::vector<std::wstring>{ L"held.txt" }, FilesIn(m_folder));
            } else {
                EXPECT_TRUE(FilesIn(m_folder + L"\\locked").empty());
            }
        }
    });
}

TEST_F(StatusPageTest, AccessKeysReachTheListsAndTheFocusStaysOverARefresh)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = ShowStatus(dialog);
        ASSERT_NE(nullptr, page);
        struct Case {
            char key;
            int control;
        } cases[] = { { 'a', IDC_STATUS_ADDRESSES }, { 'r', IDC_STATUS_LAST_RUN }, { 'c', IDC_STATUS_COPY } };
        ReportingHost host(dialog.m_hWnd, true);
        for (const Case& c : cases) {
            SetFocus(GetDlgItem(page, IDC_STATUS_SAVE));
            MSG key = { GetFocus(), WM_SYSCHAR, static_cast<WPARAM>(c.key), 0x20000000, 0, { 0, 0 } };
            EXPECT_TRUE(dialog.PreTranslateMessage(&key)) << c.key;
            PumpMessages(50);
            EXPECT_EQ(GetDlgItem(page, c.control), GetFocus()) << "Alt+" << c.key;
            // A refresh changes what the lists show, never where the focus is.
            SendMessageA(page, WM_TIMER, REFRESH_TIMER, 0);
            EXPECT_EQ(GetDlgItem(page, c.control), GetFocus()) << "after a refresh, Alt+" << c.key;
        }
    });
}
