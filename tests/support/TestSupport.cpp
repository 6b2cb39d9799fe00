/*
 * Lets a test act on dialogs that block their caller, and sets up and reads the registry, plug-in
 * and window state around them. The dialog helpers rest on thread timers, whose callbacks are
 * dispatched by whichever message loop is running, a modal one included. Such callbacks carry no
 * pointer of the caller's, so the work to do is handed over in thread_local variables. Arm a
 * helper on the thread that will show the window, and before the call that blocks.
 */
#include "TestSupport.h"
#include <commctrl.h>
#include <psapi.h>
#include <cstdio>
#include <cstring>

namespace {

// Every test program starts with the tests past the adapter switched off in
// its prefix, whatever an earlier program or an interrupted install test left
// there: the tests may run the shipped plug-in's tests, and nothing may go
// past this machine. The lab's own tests switch them on in the lab's prefix.
const bool g_networkTestsOff =
    (RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\kr220dia", "NetworkTests"), true);

} // namespace

std::string TestFolder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    // Adding 1 keeps the backslash: "C:\t\a.exe" gives "C:\t\".
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string DistFolder()
{
    // KR220_DIST_DIR is a Unix path; Wine shows the root as drive Z:.
    std::string folder = "Z:" KR220_DIST_DIR_WINDOWS;
    for (char& c : folder) {
        if (c == '/')
            c = '\\';
    }
    return folder + "\\";
}

std::string ProgramBaseName()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path);
    name = name.substr(name.find_last_of('\\') + 1);
    // Cuts at the first dot, so "a.b.exe" gives "a".
    return name.substr(0, name.find('.'));
}

ScratchRegistryKey::ScratchRegistryKey(const std::string& keyPath) : m_path(keyPath)
{
    // Contents go first, because RegDeleteKeyA refuses a key that has subkeys. Errors are ignored,
    // since the key is often absent. The key is not created here but by the first value stored.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, m_path.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, m_path.c_str());
}

ScratchRegistryKey::~ScratchRegistryKey()
{
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, m_path.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, m_path.c_str());
}

static void SetValue(const std::string& path, const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
}

void ScratchRegistryKey::SetString(const char* name, const std::string& value, DWORD type)
{
    // The count includes the terminating NUL: "abc" is stored as 4 bytes. For REG_MULTI_SZ that
    // extra NUL also closes the list, if value holds a NUL after each entry.
    SetValue(m_path, name, type, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

void ScratchRegistryKey::SetRawString(const char* name, const std::string& bytes)
{
    SetValue(m_path, name, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()));
}

void ScratchRegistryKey::SetDword(const char* name, DWORD value)
{
    SetValue(m_path, name, REG_DWORD, &value, sizeof value);
}

void ScratchRegistryKey::DeleteValue(const char* name)
{
    RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, m_path.c_str(), name);
}

SimScenarioFile::SimScenarioFile(const std::string& pluginBaseName, const std::string& scenario)
{
    // The variable is named for the plug-in copy, so two copies can have different scenarios at
    // once. Two objects for the same copy would share both variable and file, and the first one
    // destroyed would remove them for both.
    m_variable = "KR220SIM_SCENARIO_" + pluginBaseName;
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    m_file = std::string(folder) + "kr220sim_" + ProgramBaseName() + "_" + pluginBaseName + ".txt";
    // Binary mode writes the line ends exactly as the scenario has them.
    FILE* out = fopen(m_file.c_str(), "wb");
    if (out) {
        fwrite(scenario.data(), 1, scenario.size(), out);
        fclose(out);
    }
    SetEnvironmentVariableA(m_variable.c_str(), m_file.c_str());
}

SimScenarioFile::~SimScenarioFile()
{
    SetEnvironmentVariableA(m_variable.c_str(), nullptr);
    DeleteFileA(m_file.c_str());
}

std::string SimCallLogOf(const char* dllName)
{
    // Finds the module only if it is already loaded and takes no reference, so asking for a log
    // never loads a plug-in or keeps one loaded.
    HMODULE module = GetModuleHandleA(dllName);
    if (!module)
        return "";
    auto callLog = ProcAddress<const char* (__cdecl*)()>(module, "SimCallLog");
    return callLog ? callLog() : "";
}

void SimClearLogOf(const char* dllName)
{
    HMODULE module = GetModuleHandleA(dllName);
    if (!module)
        return;
    auto clearLog = ProcAddress<void (__cdecl*)()>(module, "SimClearLog");
    if (clearLog)
        clearLog();
}

namespace {

struct PendingBody {
    CDialog* dialog;
    const std::function<void()>* body;
    UINT_PTR timer;
};
// Holds the one body waiting on this thread. It points into RunDialogWith's stack frame, so it
// must be cleared before that function returns.
thread_local PendingBody* t_pendingBody = nullptr;

void CALLBACK RunPendingBody(HWND, UINT, UINT_PTR, DWORD)
{
    PendingBody* pending = t_pendingBody;
    if (!pending || !pending->dialog->m_hWnd || !IsWindowVisible(pending->dialog->m_hWnd))
        return;   // not up yet (or busy showing a message box during start-up)
    // Disarm before calling body: body may pump messages, and a live timer would then run it
    // again. Clearing the pointer also lets body call RunDialogWith for a further dialog. The
    // pending object itself stays valid, as DoModal has not returned yet.
    KillTimer(nullptr, pending->timer);
    t_pendingBody = nullptr;
    (*pending->body)();
    // If body has already ended the dialog, its result must stand and not be replaced by IDCANCEL.
    if (pending->dialog->IsModalLoopRunning())
        pending->dialog->EndDialog(IDCANCEL);
}

thread_local std::vector<std::string> t_messageBoxTexts;
thread_local UINT_PTR t_messageBoxTimer = 0;

// Joins the non-empty static texts with no separator; an icon without text adds nothing. Returning
// TRUE goes on to the next child.
BOOL CALLBACK CollectStaticText(HWND child, LPARAM l)
{
    char className[32];
    GetClassNameA(child, className, sizeof className);
    if (_stricmp(className, "Static") == 0) {
        std::string text = WindowText(child);
        if (!text.empty())
            *reinterpret_cast<std::string*>(l) += text;
    }
    return TRUE;
}

BOOL CALLBACK CloseMessageBox(HWND window, LPARAM)
{
    char className[32];
    GetClassNameA(window, className, sizeof className);
    // Message boxes and ordinary dialogs share the class "#32770". A window in the permanent
    // handle map belongs to a CWnd object, so it is one of the program's own dialogs and is passed
    // over.
    if (strcmp(className, "#32770") != 0 || !IsWindowVisible(window) || CWnd::FromHandlePermanent(window))
        return TRUE;
    std::string text;
    EnumChildWindows(window, &CollectStaticText, reinterpret_cast<LPARAM>(&text));
    t_messageBoxTexts.push_back(text);
    // Posted, not sent, so the box closes after this enumeration has finished. Posted messages are
    // fetched ahead of WM_TIMER, so the box is normally gone before the next tick could record it
    // twice.
    PostMessageA(window, WM_COMMAND, IDOK, 0);
    return FALSE;
}

void CALLBACK WatchForMessageBox(HWND, UINT, UINT_PTR, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), &CloseMessageBox, 0);
}

} // namespace

INT_PTR RunDialogWith(CDialog& dialog, const std::function<void()>& body)
{
    PendingBody pending = { &dialog, &body, 0 };
    // With no window, SetTimer chooses the id itself, so the returned value must be kept for
    // KillTimer. The callback cannot run before DoModal pumps messages, so setting t_pendingBody
    // afterwards is in time.
    pending.timer = SetTimer(nullptr, 0, 30, &RunPendingBody);
    t_pendingBody = &pending;
    INT_PTR result = dialog.DoModal();
    // Still set when the dialog failed to open or closed before body could run. A later tick would
    // otherwise use the dead local object.
    if (t_pendingBody == &pending) {
        KillTimer(nullptr, pending.timer);
        t_pendingBody = nullptr;
    }
    return result;
}

void PumpMessages(DWORD milliseconds)
{
    DWORD end = GetTickCount() + milliseconds;
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // The signed difference below survives the wrap of the tick count: from 0xFFFFFFF0, 100 ms
        // gives an end of 0x54, and at tick 0x10 there are 68 ms left. Even a time of 0 makes one
        // pass.
        Sleep(5);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

MessageBoxWatcher::MessageBoxWatcher()
{
    // The texts and the timer belong to the thread, not the object, so use one watcher at a time.
    // Texts stay readable until the next watcher clears them.
    t_messageBoxTexts.clear();
    t_messageBoxTimer = SetTimer(nullptr, 0, 30, &WatchForMessageBox);
}

MessageBoxWatcher::~MessageBoxWatcher()
{
    KillTimer(nullptr, t_messageBoxTimer);
    t_messageBoxTimer = 0;
}

const std::vector<std::string>& MessageBoxWatcher::Texts() const
{
    return t_messageBoxTexts;
}

namespace {
thread_local DialogAction* t_dialogAction = nullptr;
}

DialogAction::DialogAction(const std::string& caption, std::function<void(HWND)> action)
    : m_caption(caption), m_action(std::move(action))
{
    // One action per thread is polled: a newer object takes the place of an older one. The
    // destructor therefore clears the pointer only if it is still its own.
    t_dialogAction = this;
    m_timer = SetTimer(nullptr, 0, 30, &Poll);
}

DialogAction::~DialogAction()
{
    if (m_timer)
        KillTimer(nullptr, m_timer);
    if (t_dialogAction == this)
        t_dialogAction = nullptr;
}

void CALLBACK DialogAction::Poll(HWND, UINT, UINT_PTR, DWORD)
{
    if (DialogAction* self = t_dialogAction)
        EnumThreadWindows(GetCurrentThreadId(), &TryWindow, reinterpret_cast<LPARAM>(self));
}

BOOL CALLBACK DialogAction::TryWindow(HWND window, LPARAM l)
{
    auto* self = reinterpret_cast<DialogAction*>(l);
    char className[32];
    GetClassNameA(window, className, sizeof className);
    if (strcmp(className, "#32770") != 0 || !IsWindowVisible(window) || WindowText(window) != self->m_caption)
        return TRUE;
    // Disarmed before the action runs, because the action may open a modal loop of its own or arm
    // another DialogAction. The zeroed id tells the destructor there is no timer left to kill.
    // Ran() is already true while the action is still running.
    KillTimer(nullptr, self->m_timer);
    self->m_timer = 0;
    t_dialogAction = nullptr;
    self->m_ran = true;
    self->m_action(window);
    return FALSE;
}

std::string WindowText(HWND window)
{
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::vector<std::string> ListBoxItems(HWND listBox)
{
    std::vector<std::string> items;
    // A failed query gives LB_ERR, which is -1, so the loop is skipped and the list is empty.
    int count = static_cast<int>(SendMessageA(listBox, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // The wide form, because it also crosses process boundaries whole.
        wchar_t wide[256] = L"";
        SendMessageW(listBox, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(wide));
        char text[256] = "";
        WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
        items.push_back(text);
    }
    return items;
}

std::vector<std::string> SheetTabs(HWND sheet)
{
    std::vector<std::string> tabs;
    HWND tab = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    int count = static_cast<int>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[128] = "";
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        tabs.push_back(text);
    }
    return tabs;
}

WindowCapture::WindowCapture(HWND window, bool clientOnly)
{
    // Paints the window and its children at once, so that the copy does not catch stale content;
    // the pumping after it lets queued messages be handled first.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages(100);
    RECT rect;
    if (clientOnly)
        GetClientRect(window, &rect);
    else
        GetWindowRect(window, &rect);
    m_width = rect.right - rect.left;
    m_height = rect.bottom - rect.top;

    // Each device context has its origin at the corner of the matching rectangle, so pixel 0,0 is
    // the client area's or the frame's top left.
    HDC source = clientOnly ? GetDC(window) : GetWindowDC(window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = m_width;
    // With the top row first and 32 bits a pixel there is no row padding, so Pixel can index y *
    // width + x.
    info.bmiHeader.biHeight = -m_height;   // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, m_width, m_height, source, 0, 0, SRCCOPY);
    // GDI may batch drawing calls; the flush completes the copy before the bits are read directly
    // from memory.
    GdiFlush();
    m_pixels.assign(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + m_width * m_height);
    // The bitmap must be deselected before it can be deleted. Its bits go with it, which is why
    // m_pixels was filled first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, source);
}

COLORREF WindowCapture::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return CLR_INVALID;
    DWORD pixel = m_pixels[static_cast<size_t>(y * m_width + x)];
    // The bitmap stores 0x00RRGGBB while COLORREF is 0x00BBGGRR, so 0x00112233 becomes 0x00332211.
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

#include "DiagErr.h"
#include "NicDll.h"

std::string DiagErrTextOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (CDiagErr* e) {
        char text[512] = "";
        e->GetErrorMessage(text, sizeof text);
        // The exception is thrown as a pointer and must be released here, after its text is
        // copied. Other exception types pass through to the caller.
        e->Delete();
        return text;
    }
    return "<no error>";
}

bool LoadSimPlugin(CNicDll& dll, const char* fileName, const std::string& scenario)
{
    if (dll.Load(fileName) != 0)
        return false;
    auto configure = ProcAddress<void (__cdecl*)(const char*)>(dll.m_hModule, "SimConfigure");
    if (!configure)
        return false;
    configure(scenario.c_str());
    return true;
}

long OpenHandleCount()
{
    long count = 0;
    DWORD flags;
    // Handle values are multiples of four, so this tries 65535 candidates; higher values are not
    // counted. Compare two counts to find a leak.
    for (ULONG_PTR value = 4; value < 0x40000; value += 4) {
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
            ++count;
    }
    return count;
}

long long PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof(memory);
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                             sizeof(memory)) &&
        memory.PrivateUsage > 0)
        return static_cast<long long>(memory.PrivateUsage);
    long long total = 0;
    MEMORY_BASIC_INFORMATION region;
    // Steps from region to region until VirtualQuery fails beyond the address space. Mapped files
    // and program images are not MEM_PRIVATE and so stay out of the sum.
    for (const char* address = nullptr; VirtualQuery(address, &region, sizeof(region)) == sizeof(region);
         address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += static_cast<long long>(region.RegionSize);
        if (region.RegionSize == 0)
            break;
    }
    return total;
}
