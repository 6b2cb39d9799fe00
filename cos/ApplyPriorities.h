// The first part of the main dialog's OK: the rules are stored, written as
// driver parameter values into every key that takes them, and sent to the
// running driver. What could not be done is collected and returned, so OK can
// tell the user and keep the dialog open.
#pragma once
#include "CosFailures.h"
#include "CosKeys.h"
#include "DriverControl.h"
#include "PriorityList.h"
#include <string>
#include <vector>

// Applies the rules of one opening: where the opening shows the Priorities
// page, they are stored and written as driver parameters; the driver is
// given them in any case. The rules themselves stay as the page shows them;
// the driver is given a normalised copy.
CosFailures ApplyPriorities(CPriorityRules& rules);

// How many entries the driver's table takes: 255, then the terminator.
constexpr size_t COS_DRIVER_ENTRIES = COS_TABLE_RECORDS - 1;

// The driver's table of a normalised list: at most COS_DRIVER_ENTRIES
// entries, the first ones, then the terminator.
std::vector<CosTableRecord> BuildCosTable(const PriorityEntry* driverForm);

// How many entries the switched-on rules make in the driver's form (each
// protocol of a rule its own entry, overlapping ranges merged), whether or
// not the driver can take them all.
size_t DriverEntryCount(const CPriorityRules& rules);

// One driver parameter value: its name and number.
struct DriverParameter {
    std::string name;
    int32_t value;
};

// The driver parameter values of a normalised list, in the order they are
// written: per entry its Start, End and Priority, numbered per protocol from
// 00; then "COSEnabled".
std::vector<DriverParameter> DriverParameters(const PriorityEntry* driverForm, int32_t priorityEnabled);

class CParameterStamps;

// Replaces the driver parameter values of the key at path by the given ones,
// with the value type of the platform. Reads the key's values once and writes
// only what differs; with stamps, a key whose stamp shows that it holds
// these values already is not read at all.
void WriteDriverParameters(const std::string& path, const CosPlatform& platform,
                           const std::vector<DriverParameter>& parameters, CosFailures& failures,
                           CParameterStamps* stamps = nullptr);
