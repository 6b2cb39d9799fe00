// The file of a device's driver, as the service manager names it.
#pragma once
#include <string>

struct DriverFile {
    std::string path;          // full path; empty when the service is unknown
    std::string version;       // from the file's version resource; empty without one
    std::string lastModified;  // the user's short date and time; empty when the file cannot be read
};

DriverFile ReadDriverFile(const std::string& serviceName);
