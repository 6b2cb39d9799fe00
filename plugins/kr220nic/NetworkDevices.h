// The network adapters' devices, as Plug and Play lists them: the driver key
// of each device names the adapter it drives (its "NetCfgInstanceId" is the
// adapter's GUID, as IP Helper names it).
#pragma once
#include "DeviceText.h"
#include <string>
#include <vector>

struct NetworkDevice {
    std::string instanceId;   // "NetCfgInstanceId", as the driver key holds it
    std::string service;      // the name of the driver's service
    std::string driverVersion;
    std::string providerName;
    std::string driverDate;
    BusPosition position;
    std::string memoryRange;  // empty when the configuration manager cannot tell
};

// The present network devices that drive one of the adapters named in
// instanceIds (letter case aside). Empty when there are none or the system
// cannot be asked.
std::vector<NetworkDevice> FindNetworkDevices(const std::vector<std::string>& instanceIds);

// True when two adapter GUIDs name the same adapter.
bool SameInstanceId(const std::string& first, const std::string& second);
