// The lines the host's General page shows for the selected adapter.
#pragma once
#include "AdapterList.h"

// Summary items 0..10: instance id, description, adapter version, MAC
// address, bus/slot/function, memory address, driver image path, driver
// version, driver file's date, the host's notice line (never given a text)
// and the driver's provider and date.
constexpr int SUMMARY_ITEM_COUNT = 11;

// The text of one item; "Not available" for what the system does not tell,
// empty for the notice and for a driver line that nothing fills.
std::string SummaryValue(const AdapterEntry& adapter, int item);
