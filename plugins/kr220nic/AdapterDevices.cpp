/*
 * Answers from two caches filled on demand: one device search that serves every adapter, then one
 * set of facts per instance id. FactsOf takes the lock, makes sure the search has run and only
 * then lets ReadFacts walk its result. ReadFacts takes no lock of its own, so it must be called
 * with m_lock held.
 */
#include "AdapterDevices.h"
#include "DriverFile.h"

namespace {
CAdapterDevices g_devices;
}

CAdapterDevices& CAdapterDevices::Get()
{
    return g_devices;
}

DeviceFacts CAdapterDevices::FactsOf(const std::string& instanceId, const std::vector<std::string>& allInstanceIds)
{
    CLock lock(m_lock);
    if (!m_searched) {
        // Later calls do not search again, so the ids given first decide which devices can be
        // found.
        m_devices = FindNetworkDevices(allInstanceIds);
        m_searched = true;
    }
    auto known = m_facts.find(instanceId);
    // Empty facts are stored too, so an adapter without a device is not looked up twice.
    if (known == m_facts.end())
        known = m_facts.emplace(instanceId, ReadFacts(instanceId)).first;
    return known->second;
}

DeviceFacts CAdapterDevices::ReadFacts(const std::string& instanceId) const
{
    DeviceFacts facts;
    for (const NetworkDevice& device : m_devices) {
        if (!SameInstanceId(device.instanceId, instanceId))
            continue;
        DriverFile file = ReadDriverFile(device.service);
        facts.busSlotFunc = BusSlotFuncText(device.position);
        facts.memoryRange = device.memoryRange;
        facts.imagePath = file.path;
        // Without a version resource the driver's own record tells it.
        facts.driverVersion = file.version.empty() ? device.driverVersion : file.version;
        facts.lastModified = file.lastModified;
        facts.driverLine = DriverLineText(device.providerName, device.driverDate);
        break;
    }
    return facts;
}
