// What the stand-in driver was told: the last table and switch it accepted,
// under HKLM\SOFTWARE\kr220ctl, and one line per call in the file that the
// environment variable KR220CTL_LOG names.
#pragma once
#include "DriverControl.h"
#include <string>

extern const char DRIVER_RECORD_KEY[];

void RecordTable(const CosTableRecord* records, int entries);
void RecordEnabled(int32_t value);
void AppendLogLine(const std::string& line);
