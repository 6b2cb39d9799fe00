// The fourteen entry points of the plug-in contract that the program calls,
// as a plug-in declares them. Each plug-in defines all of them.
#pragma once
#include <windows.h>

class CPropertyPage;

extern "C" {
int __cdecl Version(int* version);
int __cdecl CardName(int card, char* name);
LPCSTR __cdecl Picture();
int __cdecl UnSelectCard();
int __cdecl SelectCard(int card);
CPropertyPage* __cdecl GetNicTab();
int __cdecl CardSummaryName(int item);
int __cdecl CardSummaryValue(int item, char* value);
int __cdecl TestName(int test);
int __cdecl RunTest(int test);
int __cdecl RestartNIC();
int __cdecl NumberFramesSent();
int __cdecl NumberFramesReceived();
int __cdecl LinkState();
}
