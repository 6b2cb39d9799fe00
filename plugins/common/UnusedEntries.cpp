// The exports of the plug-in contract that the program resolves but never
// calls. A plug-in provides them so that its export table is complete; each
// answers 0 ("nothing").
#include "PluginExports.h"

#define NIC_UNUSED_ENTRY(name) \
    extern "C" INT_PTR __cdecl name() { return 0; }

NIC_UNUSED_ENTRY(init_dll)
NIC_UNUSED_ENTRY(SetResourceHandle)
NIC_UNUSED_ENTRY(CardSummaryHelp)
NIC_UNUSED_ENTRY(CardDetailsName)
NIC_UNUSED_ENTRY(CardDetailsValue)
NIC_UNUSED_ENTRY(CardDetailsHelp)
NIC_UNUSED_ENTRY(Restart)
NIC_UNUSED_ENTRY(ConfigName)
NIC_UNUSED_ENTRY(ConfigOption)
NIC_UNUSED_ENTRY(ConfigValue)
NIC_UNUSED_ENTRY(AutoConfig)
NIC_UNUSED_ENTRY(OKToChangeConfigValue)
NIC_UNUSED_ENTRY(ChangeConfigValue)
NIC_UNUSED_ENTRY(SetFactoryDefaults)
NIC_UNUSED_ENTRY(UndoChange)
NIC_UNUSED_ENTRY(SaveConfigChanges)
NIC_UNUSED_ENTRY(ConfigHelp)
NIC_UNUSED_ENTRY(StatisticsName)
NIC_UNUSED_ENTRY(StatisticsValue)
NIC_UNUSED_ENTRY(ClearStats)
NIC_UNUSED_ENTRY(StatisticsHelp)
NIC_UNUSED_ENTRY(TestHelp)
NIC_UNUSED_ENTRY(CurrentLinkSpeed)
NIC_UNUSED_ENTRY(StopNIC)
NIC_UNUSED_ENTRY(AutoEcho)
NIC_UNUSED_ENTRY(BusType)
NIC_UNUSED_ENTRY(HelpOnError)
NIC_UNUSED_ENTRY(RemoteWakeup)
NIC_UNUSED_ENTRY(IPAddress)
NIC_UNUSED_ENTRY(Gateway)
NIC_UNUSED_ENTRY(UseDHCP)
