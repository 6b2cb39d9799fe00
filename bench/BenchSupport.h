// What the benchmark programs share: the programs they start and the windows
// those show, the registry and environment settings of a run, and statistics.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

// The folder of the built program files (dist/<target>), with a trailing backslash.
std::string DistFolder();
// The folder of the running benchmark program, with a trailing backslash.
std::string BenchFolder();

// The two programs a benchmark compares.
struct BenchProgram {
    std::string path;
    const char* caption;   // caption of its main dialog
    const char* label;
};
BenchProgram OurProgram();
BenchProgram BareProgram();

// Milliseconds on the performance counter.
double NowMs();

// A program started by a benchmark. The destructor ends it if it still runs.
class CBenchProcess {
public:
    CBenchProcess() = default;
    ~CBenchProcess();
    CBenchProcess(const CBenchProcess&) = delete;
    CBenchProcess& operator=(const CBenchProcess&) = delete;

    // Starts the program and waits for its main dialog to be visible.
    // Returns the milliseconds from CreateProcess to the first sight of the
    // dialog, or a negative number when it did not come within the time-out.
    double StartAndWaitForDialog(const BenchProgram& program, DWORD timeoutMs = 30000);
    // Closes the dialog as its close box does and waits for the process to end.
    void Close();

    HWND Dialog() const { return m_dialog; }
    HANDLE Handle() const { return m_info.hProcess; }

private:
    PROCESS_INFORMATION m_info = {};
    HWND m_dialog = nullptr;
};

// Driving a dialog of another process with window messages. Each returns
// once the dialog's thread has handled the message.
//   The embedded property sheet of a dialog, or null.
HWND FindSheet(HWND dialog);
//   The number of pages of a sheet.
int PageCount(HWND sheet);
//   Brings page index to the front (the sheet creates its window on first
//   show) and returns the page's window.
HWND ShowPage(HWND sheet, int index);
//   The user's click on a push button or check box of a dialog or page.
void Click(HWND dialog, int controlId);
//   Whether a control of a dialog or page is enabled.
bool IsControlEnabled(HWND dialog, int controlId);

// The private memory (commit charge) a process uses now, in bytes.
SIZE_T PrivateBytes(HANDLE process);

// Sends a message that the window's thread answers once it is free again;
// returns the milliseconds until the answer (the time-out when there was none).
double ReplyTimeMs(HWND window, DWORD timeoutMs = 10000);

// A registry value set for the duration of a benchmark; the old value (or
// its absence) is restored afterwards.
class CRegistrySetting {
public:
    CRegistrySetting(const char* keyPath, const char* valueName, const char* text);
    ~CRegistrySetting();
    CRegistrySetting(const CRegistrySetting&) = delete;
    CRegistrySetting& operator=(const CRegistrySetting&) = delete;

private:
    std::string m_keyPath;
    std::string m_valueName;
    bool m_hadValue = false;
    DWORD m_oldType = 0;
    std::vector<BYTE> m_oldData;
};

// The plug-in list of kr220dia.exe for the duration of a benchmark.
class CPluginSetting : public CRegistrySetting {
public:
    explicit CPluginSetting(const char* list) : CRegistrySetting("SOFTWARE\\kr220dia", "nicdlls", list) {}
};

// The scenario the simulated plug-in of every program started afterwards
// plays (a file named in the environment they inherit).
class CSimScenario {
public:
    explicit CSimScenario(const std::string& scenario);
    ~CSimScenario();
    CSimScenario(const CSimScenario&) = delete;
    CSimScenario& operator=(const CSimScenario&) = delete;

private:
    std::string m_file;
};

// The machine's load averages over 1, 5 and 15 minutes ("2.10 1.95 1.40"),
// read from the host under Wine; "unknown" where that cannot be read.
std::string MachineLoad();

double Median(std::vector<double> values);
// The value below which the given fraction of the values lie (nearest rank).
double Percentile(std::vector<double> values, double fraction);
