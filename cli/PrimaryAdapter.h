// --primary: the adapter through which this PC reaches other networks, the
// one that carries the default route of the lowest metric, found among the
// adapters the plug-ins list.
#pragma once
#include "ListedAdapters.h"
#include <string>
#include <vector>

// Finds it in adapters. False, with the reason for the user, when this PC
// has no default route or none of the plug-ins' adapters carries one.
bool FindPrimaryAdapter(const std::vector<ListedAdapter>& adapters, const ListedAdapter*& primary,
                        std::string& reason);
