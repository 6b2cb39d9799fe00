// Helpers shared by the tests: registry state, copies of the simulated
// plug-in, running dialogs from inside their own modal loop, and reading what
// windows show.
#pragma once
#include "afxwin.h"
#include <functional>
#include <string>
#include <vector>

// The folder of the test program, with a trailing backslash.
std::string TestFolder();
// The folder of the built program files (dist/<target>), Windows form, with a
// trailing backslash.
std::string DistFolder();
// The test program's file base name ("dialog_tests"), which names its registry key.
std::string ProgramBaseName();

// HKLM\SOFTWARE\<name>, emptied before and after each use.
class ScratchRegistryKey {
public:
    explicit ScratchRegistryKey(const std::string& keyPath);
    ~ScratchRegistryKey();
    void SetString(const char* name, const std::string& value, DWORD type = REG_SZ);
    // Stores exactly the given bytes (no terminating NUL is added).
    void SetRawString(const char* name, const std::string& bytes);
    void SetDword(const char* name, DWORD value);
    void DeleteValue(const char* name);
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Gives a copy of the simulated plug-in (SIMA, SIMB, SIMNIC) its scenario for
// the duration of a test, through a scenario file named in the environment.
class SimScenarioFile {
public:
    SimScenarioFile(const std::string& pluginBaseName, const std::string& scenario);
    ~SimScenarioFile();

private:
    std::string m_variable;
    std::string m_file;
};

// Reads the call log of a loaded copy of the simulated plug-in ("" when not loaded).
std::string SimCallLogOf(const char* dllName);
void SimClearLogOf(const char* dllName);

// Runs dialog modally and calls body from inside its modal loop once the
// dialog is up; when body returns, the dialog is cancelled unless it has
// ended already. Returns DoModal's result.
INT_PTR RunDialogWith(CDialog& dialog, const std::function<void()>& body);

// The kernel handles this process has open: each handle value that names one.
// (Wine's own count of them answers nothing.)
long OpenHandleCount();
// The process's private bytes: the system's own figure, or, where it answers
// nothing (this Wine), the committed private memory of the address space.
long long PrivateBytes();

// Pumps messages of this thread for the given time.
void PumpMessages(DWORD milliseconds);

// Waits, without pumping messages, until condition holds (what another
// thread or process does); false when it still does not after the time.
template <class Condition> bool WaitFor(Condition condition, DWORD milliseconds = 10000)
{
    for (DWORD end = GetTickCount() + milliseconds; static_cast<LONG>(end - GetTickCount()) > 0; Sleep(10)) {
        if (condition())
            return true;
    }
    return condition();
}

// Arms a watcher that, inside the next message box this thread shows, reads
// its text and closes it. Texts() gives what was read.
class MessageBoxWatcher {
public:
    MessageBoxWatcher();
    ~MessageBoxWatcher();
    const std::vector<std::string>& Texts() const;
};

// Arms an action that runs once inside the next visible dialog of this thread
// with the given caption, for example inside a modal dialog that a button
// click opens. Ran() tells whether it ran.
class DialogAction {
public:
    DialogAction(const std::string& caption, std::function<void(HWND dialog)> action);
    ~DialogAction();
    bool Ran() const { return m_ran; }

private:
    static void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD);
    static BOOL CALLBACK TryWindow(HWND window, LPARAM self);

    std::string m_caption;
    std::function<void(HWND)> m_action;
    UINT_PTR m_timer = 0;
    bool m_ran = false;
};

// Text of a window.
std::string WindowText(HWND window);
// The texts of a list box's items.
std::vector<std::string> ListBoxItems(HWND listBox);
// The tab captions of a property sheet.
std::vector<std::string> SheetTabs(HWND sheet);

// A copy of what a window shows on screen, for checking painted pixels.
class WindowCapture {
public:
    explicit WindowCapture(HWND window, bool clientOnly = true);
    COLORREF Pixel(int x, int y) const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<DWORD> m_pixels;
};

// Runs action and returns the text of the CDiagErr it throws; "<no error>"
// when it throws nothing.
std::string DiagErrTextOf(const std::function<void()>& action);

// Loads a copy of the simulated plug-in into a CNicDll and gives it a scenario.
class CNicDll;
bool LoadSimPlugin(CNicDll& dll, const char* fileName, const std::string& scenario);

// GetProcAddress with the entry point's own type.
template <class F> F ProcAddress(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
