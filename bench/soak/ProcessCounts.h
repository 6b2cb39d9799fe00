// What the soak measures of its own process: open handles, GDI and USER
// objects, and private bytes. The system's own counts are used where it has
// them; where it answers nothing (Wine does not count these), the objects are
// counted one by one and the private bytes are summed from the address space.
#pragma once
#include <windows.h>
#include <map>
#include <string>

struct ProcessCounts {
    long handles = 0;
    long gdiObjects = 0;
    long userObjects = 0;
    long long privateBytes = 0;
};

ProcessCounts MeasureProcess();

// The process's open kernel handles, each with its object's type and name
// ("Key \\REGISTRY\\MACHINE\\SOFTWARE\\..."), so that two snapshots show
// which objects a phase left open.
std::map<HANDLE, std::string> DescribeHandles();
