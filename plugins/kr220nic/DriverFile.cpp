/*
 * Turns a service name into the path, version and modification time of the driver's file. The path
 * stored with the service and the Windows folder go into FullImagePath, and its result is what the
 * version and time are read from. A helper that fails answers with an empty string, so a file
 * without a version still reports its path and time. The version library has to be loaded before
 * VersionOf looks up its functions.
 */
#include "DriverFile.h"
#include "DeviceText.h"
#include "LibraryLoader.h"
#include <windows.h>
#include <vector>

namespace {

// Needed only for an adapter that has a driver file.
CSystemLibrary g_versionLibrary("VERSION.DLL");
// The service manager's own limit for one service's configuration.
const DWORD LARGEST_CONFIGURATION = 8 * 1024;

// Closes the service manager's handle on every way out of StoredImagePath. It cannot be copied,
// because two owners would close the same handle twice.
class CServiceHandle {
public:
    explicit CServiceHandle(SC_HANDLE handle) : m_handle(handle) {}
    ~CServiceHandle()
    {
        if (m_handle)
            CloseServiceHandle(m_handle);
    }
    CServiceHandle(const CServiceHandle&) = delete;
    CServiceHandle& operator=(const CServiceHandle&) = delete;
    operator SC_HANDLE() const { return m_handle; }

private:
    SC_HANDLE m_handle;
};

// A 32-bit plug-in on 64-bit Windows sees another folder as System32, where
// no driver lives: the driver's own path is read as written while this lives.
class CNativeFileSystem {
public:
    // The order of the members matters: m_state is set to null first, and the call that
    // initializes m_redirectionOff then stores the old state in it. Declared the other way round,
    // m_state would be cleared after the call had filled it.
    CNativeFileSystem() : m_redirectionOff(Wow64DisableWow64FsRedirection(&m_state) != FALSE) {}
    ~CNativeFileSystem()
    {
        // Reverts only what was really switched off; where the first call failed, m_state holds
        // nothing to restore. Redirection belongs to the thread, so the object must be destroyed
        // on the thread that made it.
        if (m_redirectionOff)
            Wow64RevertWow64FsRedirection(m_state);
    }
    CNativeFileSystem(const CNativeFileSystem&) = delete;
    CNativeFileSystem& operator=(const CNativeFileSystem&) = delete;

private:
    PVOID m_state = nullptr;
    bool m_redirectionOff;
};

// The driver's file as the service's configuration stores it.
std::string StoredImagePath(const std::string& serviceName)
{
    CServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager)
        return std::string();
    CServiceHandle service(OpenServiceA(manager, serviceName.c_str(), SERVICE_QUERY_CONFIG));
    if (!service)
        return std::string();
    DWORD needed = 0;
    // Expected to fail: without a buffer it only reports in needed how many bytes the
    // configuration takes. If it fails for another reason, needed stays too small and the next
    // check ends the search.
    QueryServiceConfigA(service, nullptr, 0, &needed);
    if (needed < sizeof(QUERY_SERVICE_CONFIGA) || needed > LARGEST_CONFIGURATION)
        return std::string();
    // Elements of eight bytes align the buffer for the structure and its pointers, which a vector
    // of chars would not promise. The size is rounded up: 300 bytes needed give 38 elements, or
    // 304 bytes.
    std::vector<ULONGLONG> buffer((needed + sizeof(ULONGLONG) - 1) / sizeof(ULONGLONG), 0);
    auto* configuration = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    if (!QueryServiceConfigA(service, configuration, needed, &needed) || !configuration->lpBinaryPathName)
        return std::string();
    // The path lies inside buffer, so it is copied into the returned string before buffer is
    // freed.
    return configuration->lpBinaryPathName;
}

std::string WindowsFolder()
{
    char folder[MAX_PATH] = {};
    UINT length = GetSystemWindowsDirectoryA(folder, MAX_PATH);
    // On success the length leaves out the final NUL; when the buffer is too small it is the size
    // required, NUL included. A length of MAX_PATH or more therefore means that folder holds no
    // usable path.
    return length > 0 && length < MAX_PATH ? std::string(folder, length) : std::string();
}

std::string VersionOf(const std::string& path)
{
    auto sizeOf = g_versionLibrary.Find<decltype(&GetFileVersionInfoSizeA)>("GetFileVersionInfoSizeA");
    auto read = g_versionLibrary.Find<decltype(&GetFileVersionInfoA)>("GetFileVersionInfoA");
    auto query = g_versionLibrary.Find<decltype(&VerQueryValueA)>("VerQueryValueA");
    if (!sizeOf || !read || !query)
        return std::string();
    // Lives until the function returns, so the size and the version data are both read from the
    // same native file.
    CNativeFileSystem nativeFiles;
    DWORD unused = 0;
    DWORD size = sizeOf(path.c_str(), &unused);
    if (size == 0)
        return std::string();
    std::vector<BYTE> block(size, 0);
    if (!read(path.c_str(), 0, size, block.data()))
        return std::string();
    void* fixed = nullptr;
    UINT fixedSize = 0;
    // The backslash asks for the root block, the fixed version numbers. The pointer returned
    // points into block, and the size is checked before a whole structure is copied from there.
    if (!query(block.data(), "\\", &fixed, &fixedSize) || !fixed || fixedSize < sizeof(VS_FIXEDFILEINFO))
        return std::string();
    VS_FIXEDFILEINFO info;
    memcpy(&info, fixed, sizeof info);
    return info.dwSignature == VS_FFI_SIGNATURE ? FileVersionText(info) : std::string();
}

std::string LastModifiedOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA attributes = {};
    {
        // The inner scope puts redirection back before the date and time are formatted; only the
        // attribute query needs the native view.
        CNativeFileSystem nativeFiles;
        if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes) ||
            (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return std::string();
    }
    SYSTEMTIME universal, local;
    // The file time is in UTC. This conversion uses the daylight saving rule for the file's own
    // date, so a file written in July shows the same hour when looked at in January.
    if (!FileTimeToSystemTime(&attributes.ftLastWriteTime, &universal) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        return std::string();
    char date[80] = {};
    char time[80] = {};
    if (!GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, sizeof date) ||
        !GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, time, sizeof time))
        return std::string();
    return std::string(date) + " " + time;
}

} // namespace

DriverFile ReadDriverFile(const std::string& serviceName)
{
    DriverFile file;
    if (serviceName.empty())
        return file;
    file.path = FullImagePath(StoredImagePath(serviceName), WindowsFolder());
    if (file.path.empty())
        return file;
    // Loaded before the file system is switched to the native view, which a
    // 32-bit process must not load its libraries from.
    g_versionLibrary.Load();
    file.version = VersionOf(file.path);
    file.lastModified = LastModifiedOf(file.path);
    return file;
}
