/*
 * Makes Windows see a PCI network card that does not exist, for as long as one object lives. The
 * constructor notes which parent keys are absent, fills the device and driver keys, registers a
 * demand-start driver service and copies a driver file into place. The destructor takes these away
 * in turn and ends with the parents it noted. The setters reach the service and the file by the
 * same fixed name and path, so they change what the constructor made. SomeAdapterGuid finds an
 * adapter of this machine whose GUID can be passed to the constructor.
 */
#include "DeclaredDevice.h"
#include <winsock2.h>
#include <iphlpapi.h>
#include <cstdio>
#include <vector>

namespace {

const char NETWORK_CLASS[] = "{4d36e972-e325-11ce-bfc1-08002be10318}";
const char ENUMERATOR_KEY[] = "SYSTEM\\CurrentControlSet\\Enum\\PCI";
// The destructor deletes this whole key, not only the KR220TEST instance below it.
const char DEVICE_ID_KEY[] = "SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_1D6A&DEV_0220";
const char DRIVER_SUBKEY[] = "9220";   // a number no other network device of the prefix has
const char DRIVER_FILE_NAME[] = "kr220test.sys";
// Built beside the tests, with a version resource of its own.
const char DRIVER_FILE_SOURCE[] = "KR220TST.SYS";

std::string ClassKey()
{
    return std::string("SYSTEM\\CurrentControlSet\\Control\\Class\\") + NETWORK_CLASS;
}

// A key that exists but cannot be opened for reading also counts as absent.
bool KeyExists(const std::string& path)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Holds the service manager open for one scope and closes it on the way out. When the manager
// cannot be opened the handle is null, and the service calls made with it then fail.
class CServiceManager {
public:
    CServiceManager() : m_handle(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)) {}
    ~CServiceManager()
    {
        if (m_handle)
            CloseServiceHandle(m_handle);
    }
    CServiceManager(const CServiceManager&) = delete;
    CServiceManager& operator=(const CServiceManager&) = delete;
    operator SC_HANDLE() const { return m_handle; }

private:
    SC_HANDLE m_handle;
};

} // namespace

// The two flags must be set before any value is written, because writing a value also creates the
// missing parent keys. The header declares the flags ahead of the keys, and members are
// initialised in that order.
DeclaredNetworkDevice::DeclaredNetworkDevice(const std::string& adapterGuid)
    : m_createdEnumerator(!KeyExists(ENUMERATOR_KEY)),
      m_createdClass(!KeyExists(ClassKey())),
      m_deviceKey(std::string(DEVICE_ID_KEY) + "\\KR220TEST"),
      m_driverKey(ClassKey() + "\\" + DRIVER_SUBKEY)
{
    m_deviceKey.SetString("ClassGUID", NETWORK_CLASS);
    // Links the two keys: the value is the driver key's path below the Class key, here the class
    // GUID, a backslash and 9220.
    m_deviceKey.SetString("Driver", std::string(NETWORK_CLASS) + "\\" + DRIVER_SUBKEY);
    m_deviceKey.SetString("Service", SERVICE);
    m_deviceKey.SetString("LocationInformation", LOCATION);
    m_deviceKey.SetString("DeviceDesc", "Tavrolin test adapter");
    m_driverKey.SetString("NetCfgInstanceId", adapterGuid);
    m_driverKey.SetString("DriverVersion", DRIVER_VERSION);
    m_driverKey.SetString("ProviderName", PROVIDER);
    m_driverKey.SetString("DriverDate", DRIVER_DATE);

    const std::string imagePath = std::string("\\SystemRoot\\System32\\drivers\\") + DRIVER_FILE_NAME;
    CServiceManager manager;
    SC_HANDLE service = CreateServiceA(manager, SERVICE, SERVICE, SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                                       SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, imagePath.c_str(), nullptr,
                                       nullptr, nullptr, nullptr, nullptr);
    if (service)
        CloseServiceHandle(service);
    else
        SetImagePath(imagePath);   // left by an earlier run
    // FALSE lets the copy replace a driver file that is already there.
    CopyFileA((TestFolder() + DRIVER_FILE_SOURCE).c_str(), DriverFilePath().c_str(), FALSE);
}

// The keys are deleted here although the two members delete theirs too: members are destroyed only
// after this body, and the parent keys below can go only once they are empty.
DeclaredNetworkDevice::~DeclaredNetworkDevice()
{
    RemoveDriverFile();
    CServiceManager manager;
    SC_HANDLE service = OpenServiceA(manager, SERVICE, DELETE);
    if (service) {
        DeleteService(service);
        CloseServiceHandle(service);
    }
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, DEVICE_ID_KEY);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, DEVICE_ID_KEY);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, (ClassKey() + "\\" + DRIVER_SUBKEY).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (ClassKey() + "\\" + DRIVER_SUBKEY).c_str());
    // Keys the prefix did not have before; a key with other subkeys stays.
    if (m_createdEnumerator)
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, ENUMERATOR_KEY);
    if (m_createdClass)
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, ClassKey().c_str());
}

bool DeclaredNetworkDevice::SetImagePath(const std::string& stored)
{
    CServiceManager manager;
    SC_HANDLE service = OpenServiceA(manager, SERVICE, SERVICE_CHANGE_CONFIG);
    if (!service)
        return false;
    // SERVICE_NO_CHANGE and the null arguments leave the other settings alone, so only the image
    // path changes. It is stored as given, without a check that such a file exists.
    BOOL changed = ChangeServiceConfigA(service, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE,
                                        stored.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    CloseServiceHandle(service);
    return changed != FALSE;
}

// The driver file goes where the system's drivers are. A 32-bit test on
// 64-bit Windows reaches that folder as Sysnative: its System32 is the 32-bit
// one.
std::string DeclaredNetworkDevice::DriverFilePath()
{
    char folder[MAX_PATH] = {};
    BOOL underWow64 = FALSE;
    if (IsWow64Process(GetCurrentProcess(), &underWow64) && underWow64) {
        GetWindowsDirectoryA(folder, MAX_PATH);
        return std::string(folder) + "\\Sysnative\\drivers\\" + DRIVER_FILE_NAME;
    }
    GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\drivers\\" + DRIVER_FILE_NAME;
}

bool DeclaredNetworkDevice::WriteDriverFile(const std::string& bytes)
{
    FILE* file = fopen(DriverFilePath().c_str(), "wb");
    if (!file)
        return false;
    // A short write counts as failure. The file is closed before that result is looked at, so it
    // is closed either way, and a failed close also counts because buffered bytes may reach the
    // disk only then.
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

bool DeclaredNetworkDevice::RemoveDriverFile()
{
    return DeleteFileA(DriverFilePath().c_str()) != FALSE;
}

bool DeclaredNetworkDevice::SetDriverFileTime(const SYSTEMTIME& universal)
{
    // The conversion applies no time zone, so the time stays UTC; it fails for an impossible date
    // such as month 13.
    FILETIME time;
    if (!SystemTimeToFileTime(&universal, &time))
        return false;
    HANDLE file = CreateFileA(DriverFilePath().c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // The two null arguments leave the creation and last access times as they are.
    BOOL set = SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
    return set != FALSE;
}

std::string SomeAdapterGuid()
{
    ULONG size = 32 * 1024;
    // Elements of eight bytes give the buffer the alignment the adapter structures need: 32768 / 8
    // = 4096 of them. A list that does not fit makes the call fail, and the result is then empty.
    std::vector<ULONGLONG> buffer(size / sizeof(ULONGLONG));
    auto* adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    if (GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_UNICAST | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST |
                                            GAA_FLAG_SKIP_DNS_SERVER,
                             nullptr, adapters, &size) != ERROR_SUCCESS)
        return std::string();
    std::string loopback;
    for (const IP_ADAPTER_ADDRESSES* adapter = adapters; adapter; adapter = adapter->Next) {
        if (!adapter->AdapterName)
            continue;
        if (adapter->IfType != IF_TYPE_SOFTWARE_LOOPBACK)
            return adapter->AdapterName;
        // Remembered only as a fallback; the search goes on for an adapter that is not loopback.
        loopback = adapter->AdapterName;
    }
    return loopback;
}
