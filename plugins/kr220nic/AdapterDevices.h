// CAdapterDevices: what Plug and Play tells about the plug-in's adapters, as
// the General page shows it. The system is asked once per plug-in load: the
// network devices of all adapters together the first time any adapter's
// facts are wanted, an adapter's driver file the first time its own are.
// The host asks from its window thread only; the lock keeps a test thread
// that asks anyway safe.
#pragma once
#include "CriticalSection.h"
#include "NetworkDevices.h"
#include <map>
#include <string>
#include <vector>

// The device lines of one adapter; each is empty when it is not known.
struct DeviceFacts {
    std::string busSlotFunc;
    std::string memoryRange;
    std::string imagePath;
    std::string driverVersion;
    std::string lastModified;
    std::string driverLine;   // provider and date of the driver
};

class CAdapterDevices {
public:
    CAdapterDevices() = default;
    CAdapterDevices(const CAdapterDevices&) = delete;
    CAdapterDevices& operator=(const CAdapterDevices&) = delete;

    static CAdapterDevices& Get();

    // The facts of the adapter with this GUID; the search covers every
    // adapter in allInstanceIds. All empty for an adapter without a device.
    DeviceFacts FactsOf(const std::string& instanceId, const std::vector<std::string>& allInstanceIds);

private:
    DeviceFacts ReadFacts(const std::string& instanceId) const;

    CCriticalSection m_lock;
    bool m_searched = false;
    std::vector<NetworkDevice> m_devices;
    std::map<std::string, DeviceFacts> m_facts;   // by the adapter's GUID
};
