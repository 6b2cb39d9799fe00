// Resource ids of the bare dialog program.
#pragma once

#define IDD_BARE          100
#define IDD_BARE_PAGE1    101
#define IDD_BARE_PAGE2    102
#define IDC_BARE_SHEET    200
#define IDC_BARE_LIST     201
