#include "NetworkDevices.h"
#include "LibraryLoader.h"
#include "RegistryKey.h"
#include "ResourceList.h"
#include <setupapi.h>

namespace {

const GUID NETWORK_CLASS = { 0x4d36e972, 0xe325, 0x11ce, { 0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18 } };
const char NETWORK_CLASS_KEY[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e972-e325-11ce-bfc1-08002be10318}";
// A device's text property longer than this is not one the system wrote.
const DWORD LONGEST_PROPERTY = 32 * 1024;

// Loaded when the first adapter's device is looked for, never when the
// machine has no network devices at all.
CSystemLibrary g_setupApi("SETUPAPI.DLL");

struct SetupApi {
    decltype(&SetupDiGetClassDevsA) getClassDevs = nullptr;
    decltype(&SetupDiEnumDeviceInfo) enumDeviceInfo = nullptr;
    decltype(&SetupDiGetDeviceInstanceIdA) getInstanceId = nullptr;
    decltype(&SetupDiGetDeviceRegistryPropertyA) getProperty = nullptr;
    decltype(&SetupDiOpenDevRegKey) openDeviceKey = nullptr;
    decltype(&SetupDiDestroyDeviceInfoList) destroyList = nullptr;

    bool Load()
    {
        getClassDevs = g_setupApi.Find<decltype(getClassDevs)>("SetupDiGetClassDevsA");
        enumDeviceInfo = g_setupApi.Find<decltype(enumDeviceInfo)>("SetupDiEnumDeviceInfo");
        getInstanceId = g_setupApi.Find<decltype(getInstanceId)>("SetupDiGetDeviceInstanceIdA");
        getProperty = g_setupApi.Find<decltype(getProperty)>("SetupDiGetDeviceRegistryPropertyA");
        openDeviceKey = g_setupApi.Find<decltype(openDeviceKey)>("SetupDiOpenDevRegKey");
        destroyList = g_setupApi.Find<decltype(destroyList)>("SetupDiDestroyDeviceInfoList");
        return getClassDevs && enumDeviceInfo && getInstanceId && getProperty && openDeviceKey && destroyList;
    }
};

// One device of the system's list, with the calls that read it.
class CDevice {
public:
    CDevice(const SetupApi& api, HDEVINFO list, SP_DEVINFO_DATA& data) : m_api(api), m_list(list), m_data(data) {}

    // A REG_SZ property; empty for a missing one or one of another type.
    std::string Text(DWORD property) const
    {
        std::vector<char> buffer(256, '\0');
        for (int attempt = 0; attempt < 2; ++attempt) {
            DWORD type = 0;
            DWORD size = 0;
            // One byte is kept back, so the text always ends in a NUL of ours.
            if (m_api.getProperty(m_list, &m_data, property, &type, reinterpret_cast<BYTE*>(buffer.data()),
                                  static_cast<DWORD>(buffer.size() - 1), &size))
                return type == REG_SZ ? std::string(buffer.data()) : std::string();
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0 || size > LONGEST_PROPERTY)
                break;
            buffer.assign(size + 1, '\0');
        }
        return std::string();
    }

    // A REG_DWORD property; false for a missing one or one of another type.
    bool Number(DWORD property, DWORD& value) const
    {
        DWORD type = 0;
        DWORD size = 0;
        DWORD data = 0;
        if (!m_api.getProperty(m_list, &m_data, property, &type, reinterpret_cast<BYTE*>(&data), sizeof data, &size) ||
            type != REG_DWORD || size != sizeof data)
            return false;
        value = data;
        return true;
    }

    // The first part of the device's instance id ("PCI\VEN_...").
    std::string Enumerator() const
    {
        char id[MAX_DEVICE_ID_LEN + 1] = {};
        if (!m_api.getInstanceId(m_list, &m_data, id, MAX_DEVICE_ID_LEN, nullptr))
            return std::string();
        std::string text = id;
        return text.substr(0, text.find('\\'));
    }

    bool OpenDriverKey(CRegistryKey& key) const
    {
        HKEY opened = m_api.openDeviceKey(m_list, &m_data, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_QUERY_VALUE);
        if (opened == INVALID_HANDLE_VALUE || !opened)
            return false;
        key.Attach(opened);
        return true;
    }

    DEVINST Instance() const { return m_data.DevInst; }

private:
    const SetupApi& m_api;
    HDEVINFO m_list;
    SP_DEVINFO_DATA& m_data;
};

std::string ReadString(const CRegistryKey& key, const char* name)
{
    CString text;
    return key.ReadString(name, text) == ERROR_SUCCESS ? std::string(text) : std::string();
}

// Every network device keeps its driver key under the network class's key.
// With none there, no device can name an adapter, and the device library,
// whose loading costs more than the rest of the search, stays unloaded.
bool MayHaveNetworkDevices()
{
    CRegistryKey classKey;
    LONG result = classKey.OpenToRead(HKEY_LOCAL_MACHINE, NETWORK_CLASS_KEY);
    if (result == ERROR_FILE_NOT_FOUND)
        return false;
    return result != ERROR_SUCCESS || classKey.SubkeyCount() > 0;
}

bool IsWanted(const std::string& instanceId, const std::vector<std::string>& instanceIds)
{
    for (const std::string& wanted : instanceIds) {
        if (SameInstanceId(instanceId, wanted))
            return true;
    }
    return false;
}

NetworkDevice ReadDevice(const CDevice& device, const CRegistryKey& driverKey, const std::string& instanceId)
{
    NetworkDevice found;
    found.instanceId = instanceId;
    found.service = device.Text(SPDRP_SERVICE);
    found.driverVersion = ReadString(driverKey, "DriverVersion");
    found.providerName = ReadString(driverKey, "ProviderName");
    found.driverDate = ReadString(driverKey, "DriverDate");
    found.position.enumerator = device.Enumerator();
    found.position.hasBusNumber = device.Number(SPDRP_BUSNUMBER, found.position.busNumber);
    found.position.hasAddress = device.Number(SPDRP_ADDRESS, found.position.address);
    found.position.location = device.Text(SPDRP_LOCATION_INFORMATION);
    found.memoryRange = ReadMemoryRange(device.Instance());
    return found;
}

} // namespace

bool SameInstanceId(const std::string& first, const std::string& second)
{
    return !first.empty() && _stricmp(first.c_str(), second.c_str()) == 0;
}

std::vector<NetworkDevice> FindNetworkDevices(const std::vector<std::string>& instanceIds)
{
    std::vector<NetworkDevice> devices;
    SetupApi api;
    if (instanceIds.empty() || !MayHaveNetworkDevices() || !api.Load())
        return devices;
    HDEVINFO list = api.getClassDevs(&NETWORK_CLASS, nullptr, nullptr, DIGCF_PRESENT);
    if (list == INVALID_HANDLE_VALUE)
        return devices;
    SP_DEVINFO_DATA data = {};
    data.cbSize = sizeof data;
    for (DWORD index = 0; api.enumDeviceInfo(list, index, &data); ++index) {
        CDevice device(api, list, data);
        CRegistryKey driverKey;
        if (!device.OpenDriverKey(driverKey))
            continue;
        std::string instanceId = ReadString(driverKey, "NetCfgInstanceId");
        if (IsWanted(instanceId, instanceIds))
            devices.push_back(ReadDevice(device, driverKey, instanceId));
    }
    api.destroyList(list);
    return devices;
}
