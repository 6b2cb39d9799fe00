// The first part of the main dialog's OK: the rules are stored, written as
// driver parameter values into every key that takes them, and sent to the
// running driver. The rule list is empty afterwards.
#pragma once
#include "CosKeys.h"
#include "DriverControl.h"
#include <string>
#include <vector>

// 1 when the main dialog shows the Priorities page; only then are the rules
// stored and the parameter values written.
extern int g_showPriority;

void ApplyPriorities();

// The driver's table of the (normalised) rule list: at most 255 entries, the
// first ones, then the terminator.
std::vector<CosTableRecord> BuildCosTable();

// One driver parameter value: its name and number.
struct DriverParameter {
    std::string name;
    int32_t value;
};

// The driver parameter values of the (normalised) rule list, in the order
// they are written: per entry its Start, End and Priority, numbered per
// protocol from 00; then "COSEnabled".
std::vector<DriverParameter> DriverParameters();

// Replaces the driver parameter values of the key at path by those of the
// (normalised) rule list, with the value type of the platform.
void WriteDriverParameters(const std::string& path, const CosPlatform& platform);
