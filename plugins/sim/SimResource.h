// Resource ids of the simulated plug-in. Tests refer to the string ids.
#pragma once

#define IDB_SIM_CARD32      101   // 32 x 32
#define IDB_SIM_CARD16      102   // 16 x 16; the named bitmap "SIMCARD" is 24 x 24

#define IDS_SIM_PLUGIN        1
#define IDS_SIM_UNSELECT      5
#define IDS_SIM_SELECT        6
#define IDS_SIM_LOOPBACK      7
#define IDS_SIM_REGISTERS     8
#define IDS_SIM_CABLE         9
#define IDS_SIM_LONG255      20   // exactly 255 characters
#define IDS_SIM_LONG300      21   // exactly 300 characters
#define IDS_SIM_LONG200      22   // 200 characters
// There is no string 12.

#define IDD_SIM_PAGE        300
#define IDC_SIM_PAGE_NAME  1001
