#include "ResourceList.h"
#include "DeviceText.h"
#include "LibraryLoader.h"
#include <vector>

namespace {

CSystemLibrary g_configManager("CFGMGR32.DLL");
// More memory descriptors than any device has; a longer list is not walked.
const int MAX_DESCRIPTORS = 64;
// A memory descriptor is its header and a few ranges.
const ULONG LARGEST_DESCRIPTOR = 4096;

struct ConfigManager {
    decltype(&CM_Get_First_Log_Conf) firstConfiguration = nullptr;
    decltype(&CM_Free_Log_Conf_Handle) freeConfiguration = nullptr;
    decltype(&CM_Get_Next_Res_Des) nextDescriptor = nullptr;
    decltype(&CM_Free_Res_Des_Handle) freeDescriptor = nullptr;
    decltype(&CM_Get_Res_Des_Data_Size) descriptorSize = nullptr;
    decltype(&CM_Get_Res_Des_Data) descriptorData = nullptr;

    bool Load()
    {
        firstConfiguration = g_configManager.Find<decltype(firstConfiguration)>("CM_Get_First_Log_Conf");
        freeConfiguration = g_configManager.Find<decltype(freeConfiguration)>("CM_Free_Log_Conf_Handle");
        nextDescriptor = g_configManager.Find<decltype(nextDescriptor)>("CM_Get_Next_Res_Des");
        freeDescriptor = g_configManager.Find<decltype(freeDescriptor)>("CM_Free_Res_Des_Handle");
        descriptorSize = g_configManager.Find<decltype(descriptorSize)>("CM_Get_Res_Des_Data_Size");
        descriptorData = g_configManager.Find<decltype(descriptorData)>("CM_Get_Res_Des_Data");
        return firstConfiguration && freeConfiguration && nextDescriptor && freeDescriptor && descriptorSize &&
               descriptorData;
    }
};

// Wine's configuration manager exports the resource calls, but only as stubs
// that end the process when called; it has no resources to tell anyway.
bool ListsResources()
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return !(ntdll && GetProcAddress(ntdll, "wine_get_version"));
}

// The range of one memory descriptor; empty when it holds none.
std::string DescriptorRange(const ConfigManager& manager, RES_DES descriptor)
{
    ULONG size = 0;
    if (manager.descriptorSize(&size, descriptor, 0) != CR_SUCCESS || size == 0 || size > LARGEST_DESCRIPTOR)
        return std::string();
    std::vector<BYTE> data(size, 0);
    if (manager.descriptorData(descriptor, data.data(), size, 0) != CR_SUCCESS)
        return std::string();
    return MemoryRangeText(data.data(), data.size());
}

} // namespace

std::string ReadMemoryRange(DEVINST device)
{
    ConfigManager manager;
    if (!ListsResources() || !manager.Load())
        return std::string();
    LOG_CONF configuration = 0;
    if (manager.firstConfiguration(&configuration, device, ALLOC_LOG_CONF) != CR_SUCCESS)
        return std::string();
    std::string range;
    // The walk starts at the configuration itself, as the calls allow.
    RES_DES current = static_cast<RES_DES>(configuration);
    for (int count = 0; count < MAX_DESCRIPTORS && range.empty(); ++count) {
        RES_DES next = 0;
        if (manager.nextDescriptor(&next, current, ResType_Mem, nullptr, 0) != CR_SUCCESS)
            break;
        range = DescriptorRange(manager, next);
        if (current != static_cast<RES_DES>(configuration))
            manager.freeDescriptor(current);
        current = next;
    }
    if (current != static_cast<RES_DES>(configuration))
        manager.freeDescriptor(current);
    manager.freeConfiguration(configuration);
    return range;
}
