/*
 * Starts the measured programs, drives their dialogs from outside and supplies the settings and
 * statistics of a run. CBenchProcess launches a program and polls for its captioned dialog; the
 * helpers then find the sheet, show pages and click controls through messages with a time-out, so
 * a hung program cannot block a benchmark forever. CRegistrySetting and CSimScenario change the
 * surroundings in their constructors and undo that in their destructors, so they must be
 * constructed before the program that should see them starts.
 */
#include "BenchSupport.h"
#include <commctrl.h>
#include <psapi.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char OUR_CAPTION[] = "Tavrolin Information and Diagnostics";
const char BARE_CAPTION[] = "Bare Dialog";
const DWORD CLOSE_WAIT_MS = 10000;
const DWORD POLL_MS = 2;
const DWORD SEND_TIMEOUT_MS = 20000;

LRESULT SendAndWait(HWND window, UINT message, WPARAM w, LPARAM l)
{
    // A message that fails or times out leaves 0 here, which callers cannot tell from a real
    // answer of 0.
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, message, w, l, SMTO_NORMAL, SEND_TIMEOUT_MS, &result);
    return static_cast<LRESULT>(result);
}

std::string FolderOf(const std::string& path)
{
    // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the folder is
    // empty.
    return path.substr(0, path.find_last_of('\\') + 1);
}

// The process's visible dialog with that caption, or null. Cheap enough to
// poll: the system searches by class and caption itself.
HWND FindVisibleDialog(DWORD processId, const char* caption)
{
    // Passing the last match back in continues the search behind it. The owner check is needed
    // because another process may show a dialog with the same caption.
    for (HWND window = nullptr; (window = FindWindowExA(nullptr, window, "#32770", caption)) != nullptr;) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId && IsWindowVisible(window))
            return window;
    }
    return nullptr;
}

} // namespace

std::string DistFolder()
{
    // KR220_DIST_DIR is a Unix path; Wine shows the root as drive Z:.
    std::string folder = "Z:" KR220_DIST_DIR;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return folder + "\\";
}

std::string BenchFolder()
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return FolderOf(std::string(path, length));
}

BenchProgram OurProgram()
{
    return { DistFolder() + "kr220dia.exe", OUR_CAPTION, "kr220dia.exe" };
}

BenchProgram BareProgram()
{
    return { BenchFolder() + "bare_dialog.exe", BARE_CAPTION, "bare dialog" };
}

double NowMs()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

CBenchProcess::~CBenchProcess()
{
    if (!m_info.hProcess)
        return;
    if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(m_info.hProcess, 99);
        WaitForSingleObject(m_info.hProcess, CLOSE_WAIT_MS);
    }
    CloseHandle(m_info.hThread);
    CloseHandle(m_info.hProcess);
}

double CBenchProcess::StartAndWaitForDialog(const BenchProgram& program, DWORD timeoutMs)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // The quotes keep a path with spaces together as one argument. CreateProcessA may write into
    // the command line, so it gets the string's own buffer.
    std::string command = "\"" + program.path + "\"";
    std::string folder = FolderOf(program.path);
    double start = NowMs();
    if (!CreateProcessA(program.path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &m_info))
        return -1;
    // Polled every POLL_MS: the same cost for every program measured.
    while (NowMs() - start < timeoutMs) {
        m_dialog = FindVisibleDialog(m_info.dwProcessId, program.caption);
        if (m_dialog)
            return NowMs() - start;
        // This wait is also the pause between polls, and it ends the loop early when the program
        // exits without showing its dialog. After a time-out the process still runs until Close or
        // the destructor ends it.
        if (WaitForSingleObject(m_info.hProcess, POLL_MS) == WAIT_OBJECT_0)
            break;
    }
    return -1;
}

void CBenchProcess::Close()
{
    if (!m_info.hProcess)
        return;
    // Posted rather than sent, so that the wait below bounds the whole shutdown. The handles stay
    // open for the destructor, and Handle() remains valid after Close.
    if (m_dialog)
        PostMessageA(m_dialog, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(m_info.hProcess, CLOSE_WAIT_MS) == WAIT_TIMEOUT) {
        TerminateProcess(m_info.hProcess, 99);
        WaitForSingleObject(m_info.hProcess, CLOSE_WAIT_MS);
    }
}

HWND FindSheet(HWND dialog)
{
    return FindWindowExA(dialog, nullptr, "#32770", nullptr);
}

int PageCount(HWND sheet)
{
    HWND tabs = FindWindowExA(sheet, nullptr, WC_TABCONTROLA, nullptr);
    return tabs ? static_cast<int>(SendAndWait(tabs, TCM_GETITEMCOUNT, 0, 0)) : 0;
}

HWND ShowPage(HWND sheet, int index)
{
    // The page is selected first because a page not shown yet has no window to return. Both
    // messages carry only numbers, which is why they work across processes.
    SendAndWait(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
    return reinterpret_cast<HWND>(SendAndWait(sheet, PSM_INDEXTOHWND, static_cast<WPARAM>(index), 0));
}

void Click(HWND dialog, int controlId)
{
    HWND control = GetDlgItem(dialog, controlId);
    LRESULT style = GetWindowLongA(control, GWL_STYLE);
    // A real click makes an automatic check box flip itself, but a bare WM_COMMAND does not. The
    // state is therefore flipped first, so the dialog's handler reads the new one. The command
    // goes out even for a disabled control; IsControlEnabled tells beforehand.
    if ((style & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
        LRESULT checked = SendAndWait(control, BM_GETCHECK, 0, 0);
        SendAndWait(control, BM_SETCHECK, checked == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    }
    SendAndWait(dialog, WM_COMMAND, MAKEWPARAM(controlId, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

bool IsControlEnabled(HWND dialog, int controlId)
{
    return IsWindowEnabled(GetDlgItem(dialog, controlId)) != FALSE;
}

SIZE_T PrivateBytes(HANDLE process)
{
    // The commit charge, which Wine fills (from the anonymous memory the
    // process holds) where it leaves PrivateUsage at 0.
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, &counters, sizeof counters))
        return 0;
    return counters.PagefileUsage;
}

double ReplyTimeMs(HWND window, DWORD timeoutMs)
{
    DWORD_PTR result = 0;
    double start = NowMs();
    // WM_NULL asks for no work, so the time measured is the wait for the window's thread. A failed
    // send of any kind counts as the full time-out.
    if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result))
        return timeoutMs;
    return NowMs() - start;
}

CRegistrySetting::CRegistrySetting(const char* keyPath, const char* valueName, const char* text)
    : m_keyPath(keyPath), m_valueName(valueName)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    DWORD size = 0;
    // The old type and bytes are kept raw, so a value that was not a string is restored as it was.
    // Settings of the same value must be destroyed in reverse order, or the wrong text is put
    // back.
    if (RegQueryValueExA(key, valueName, nullptr, &m_oldType, nullptr, &size) == ERROR_SUCCESS) {
        m_oldData.resize(size);
        m_hadValue = RegQueryValueExA(key, valueName, nullptr, &m_oldType, m_oldData.data(), &size) == ERROR_SUCCESS;
    }
    RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(strlen(text) + 1));
    RegCloseKey(key);
}

CRegistrySetting::~CRegistrySetting()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_keyPath.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    if (m_hadValue)
        RegSetValueExA(key, m_valueName.c_str(), 0, m_oldType, m_oldData.data(), static_cast<DWORD>(m_oldData.size()));
    else
        RegDeleteValueA(key, m_valueName.c_str());
    RegCloseKey(key);
}

CSimScenario::CSimScenario(const std::string& scenario)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    m_file = std::string(folder) + "kr220_bench_scenario.txt";
    if (FILE* out = fopen(m_file.c_str(), "wb")) {
        fwrite(scenario.data(), 1, scenario.size(), out);
        fclose(out);
    }
    // Child processes copy the environment when they are created, so this reaches only programs
    // started later. The file name is fixed, which allows one scenario at a time.
    SetEnvironmentVariableA("KR220SIM_SCENARIO", m_file.c_str());
}

CSimScenario::~CSimScenario()
{
    SetEnvironmentVariableA("KR220SIM_SCENARIO", nullptr);
    DeleteFileA(m_file.c_str());
}

std::string MachineLoad()
{
    // Wine shows the host's root as drive Z:.
    std::string load = "unknown";
    if (FILE* file = fopen("Z:\\proc\\loadavg", "r")) {
        double one, five, fifteen;
        char text[64];
        if (fscanf(file, "%lf %lf %lf", &one, &five, &fifteen) == 3) {
            snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
            load = text;
        }
        fclose(file);
    }
    return load;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    // For 4, 1, 3, 2 the sorted middle pair is 2 and 3, giving 2.5. The vector is a copy, so the
    // caller's order is kept.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // With 10 values and a fraction of 0.75, 7.5 rounds up to rank 8, which is index 7. The limits
    // below keep a fraction of 0 at the first value and one above 1 at the last.
    auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::min(values.size(), std::max<size_t>(rank, 1)) - 1];
}
