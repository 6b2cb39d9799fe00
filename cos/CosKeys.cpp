/*
 * Finds the registry paths that receive the driver parameter values. The platform decides which
 * key is searched and how a subkey is recognised: by its own name on old NT, by its InfSection
 * value elsewhere. The fixed CoS key comes first and the adapters follow in the order the search
 * finds them. Nothing is cached, so every call searches the registry again.
 */
#include "CosKeys.h"
#include "PriorityStore.h"
#include "RegistryKey.h"
#include <cstring>

namespace {

const char NT4_SERVICES_KEY[] = "SYSTEM\\CurrentControlSet\\Services";
const char WIN9X_NET_CLASS_KEY[] = "SYSTEM\\CurrentControlSet\\Services\\Class\\Net";
const char NET_CLASS_KEY[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
const char DRIVER_SERVICE[] = "zrl58xx";
const char DRIVER_INF_SECTION[] = "ZRL58XX";

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}

// A driver instance service: the driver's name followed by more characters.
bool IsDriverInstanceService(const std::string& name)
{
    // The bare service name does not count: "zrl58xx" fails and "zrl58xx1" passes.
    return StartsWith(name, DRIVER_SERVICE) && name.size() > strlen(DRIVER_SERVICE);
}

// A network class subkey whose "InfSection" names the driver family.
bool IsDriverClassKey(HKEY classKey, const std::string& name)
{
    // Read access is enough to know: a key that refuses writes is still the
    // driver's, and its writer says so.
    CRegistryKey adapter;
    if (adapter.OpenToRead(classKey, name.c_str()) != ERROR_SUCCESS)
        return false;
    // One byte longer than the size given to the read, so the text stays terminated even when the
    // stored value has no NUL.
    char section[257] = "";
    DWORD size = 256;
    if (!adapter.ReadBytes("InfSection", section, &size))
        return false;
    // Compares the beginning only, so a section name with a suffix matches too; case matters.
    return strncmp(section, DRIVER_INF_SECTION, strlen(DRIVER_INF_SECTION)) == 0;
}

} // namespace

CosPlatform CosPlatform::Current()
{
    OSVERSIONINFOA version = {};
    // GetVersionExA fails unless the structure's size is set first.
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    return { version.dwPlatformId, version.dwMajorVersion };
}

std::vector<std::string> CosKeyPaths()
{
    std::vector<std::string> paths = { COS_KEY_PATH };
    CosPlatform platform = CosPlatform::Current();
    const char* searched = platform.IsOldNt()                                        ? NT4_SERVICES_KEY
                           : platform.platformId == VER_PLATFORM_WIN32_WINDOWS ? WIN9X_NET_CLASS_KEY
                                                                                     : NET_CLASS_KEY;
    CRegistryKey key;
    // Without a searchable key the CoS key is still returned, so the list has at least one path.
    if (key.OpenToRead(HKEY_LOCAL_MACHINE, searched) != ERROR_SUCCESS)
        return paths;
    for (const std::string& name : key.SubkeyNames()) {
        bool match = platform.IsOldNt() ? IsDriverInstanceService(name) : IsDriverClassKey(key, name);
        // Old NT keeps the values in a subkey of the service; elsewhere the class subkey takes
        // them itself.
        if (match)
            paths.push_back(std::string(searched) + "\\" + name + (platform.IsOldNt() ? "\\Parameters" : ""));
    }
    return paths;
}

std::string GetCosKeyPath(int index)
{
    // Runs the whole search for one path; to visit all keys, call CosKeyPaths once instead.
    std::vector<std::string> paths = CosKeyPaths();
    return index >= 0 && index < static_cast<int>(paths.size()) ? paths[static_cast<size_t>(index)] : "";
}
