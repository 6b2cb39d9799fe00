// The exports of the plug-in contract that the program resolves but never
// calls. A plug-in provides them so that its export table is complete; each
// answers 0 ("nothing").
#include "PluginExports.h"

#define NIC_ENTRY_CALLED(member)
#define NIC_ENTRY_UNUSED(member) \
    extern "C" INT_PTR __cdecl member() { return 0; }
#define NIC_ENTRY(member, name, use) NIC_ENTRY_##use(member)
#include "NicEntryNames.h"
#undef NIC_ENTRY
