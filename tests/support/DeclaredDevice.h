// A network device declared in the test prefix's registry, the way Wine's
// device library lists one: its device key under the Enum tree, its driver
// key under the network class's key (whose "NetCfgInstanceId" names the
// adapter it drives), its driver's service in the service manager, and a
// driver file in the system's drivers folder. Everything goes with the
// object, and anything an earlier run left is removed before it is made.
#pragma once
#include "TestSupport.h"
#include <windows.h>
#include <string>

class DeclaredNetworkDevice {
public:
    static constexpr char SERVICE[] = "kr220test";
    static constexpr char LOCATION[] = "PCI bus 3, device 0, function 0";
    static constexpr char DRIVER_VERSION[] = "6.1.2.3";
    static constexpr char PROVIDER[] = "Example Networks";
    static constexpr char DRIVER_DATE[] = "6-12-2021";
    // The version in the resource of the test's own driver file.
    static constexpr char FILE_VERSION[] = "6.1.7.42";

    // A device driving the adapter with this GUID, its service's image path
    // in the usual "\SystemRoot\System32\drivers\..." form, and the test's
    // driver file (with a version resource) at that path.
    explicit DeclaredNetworkDevice(const std::string& adapterGuid);
    ~DeclaredNetworkDevice();
    DeclaredNetworkDevice(const DeclaredNetworkDevice&) = delete;
    DeclaredNetworkDevice& operator=(const DeclaredNetworkDevice&) = delete;

    // The keys, for values a test changes.
    ScratchRegistryKey& DeviceKey() { return m_deviceKey; }
    ScratchRegistryKey& DriverKey() { return m_driverKey; }

    // Stores the service's image path through the service manager.
    bool SetImagePath(const std::string& stored);
    // The full path of the driver file the default image path names.
    static std::string DriverFilePath();
    // Replaces the driver file with the given bytes (no version resource).
    bool WriteDriverFile(const std::string& bytes);
    bool RemoveDriverFile();
    // Gives the driver file this last write time (UTC).
    bool SetDriverFileTime(const SYSTEMTIME& universal);

private:
    bool m_createdEnumerator;
    bool m_createdClass;
    ScratchRegistryKey m_deviceKey;
    ScratchRegistryKey m_driverKey;
};

// The GUID IP Helper gives an adapter of this machine, a network card
// rather than the loopback where there is one.
std::string SomeAdapterGuid();
