// The hardware resources the configuration manager allocated to a device.
#pragma once
#include <windows.h>
#include <cfgmgr32.h>
#include <string>

// The first memory range of the device's allocated configuration
// ("0xF7C00000-0xF7C1FFFF"); empty when the configuration manager cannot tell.
std::string ReadMemoryRange(DEVINST device);
