// The lines the host's General page shows for the selected adapter.
#pragma once
#include "AdapterList.h"

// Summary items 0..8: instance id, description, adapter version, MAC
// address, bus/slot/function, memory address, driver image path, driver
// version, driver date.
constexpr int SUMMARY_ITEM_COUNT = 9;

// The text of one item; "Not available" for what the system does not tell.
std::string SummaryValue(const AdapterEntry& adapter, int item);
