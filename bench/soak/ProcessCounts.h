// What the soak measures of its own process: open handles, GDI and USER
// objects, and private bytes. The system's own counts are used where it has
// them; where it answers nothing (Wine does not count these), the objects are
// counted one by one and the private bytes are summed from the address space.
#pragma once
#include <windows.h>

struct ProcessCounts {
    long handles = 0;
    long gdiObjects = 0;
    long userObjects = 0;
    long long privateBytes = 0;
};

ProcessCounts MeasureProcess();
