// Where the tests' copy of the plug-in (KR220FAIL.DLL) looks at the plug-in's
// reading of the system: it gives an adapter the DHCP facts and link speeds
// this Wine never reports, and counts how often the system is asked. The
// shipped plug-in links NoStatusSeam.cpp, which does neither.
#pragma once
#include "AdapterStatus.h"

// Called after every reading of an adapter's status from the system.
void AfterStatusRead(const AdapterEntry& adapter, AdapterStatus& status);
