// Resource ids of KR220NIC.DLL. The host gets string ids back from the
// entry points and loads the text from this module.
#pragma once

// Numbers that the plug-in's code shares with its resources. Several entry points hand string ids
// to the host as plain ints in which 0 has a meaning of its own, success from SelectCard or no
// such test from TestName, so no string may be numbered 0. Picture passes its id through
// MAKEINTRESOURCEA, which keeps 16 bits, so ids must not exceed 65535.
#define IDB_CARD                 101
#define IDD_STATUS               201

// Status page controls
#define IDC_STATUS_LINK          1001
#define IDC_STATUS_SPEED         1002
#define IDC_STATUS_TYPE          1003
#define IDC_STATUS_MTU           1004
#define IDC_STATUS_MAC           1005
#define IDC_STATUS_BYTES_SENT    1010
#define IDC_STATUS_BYTES_RECEIVED 1011
#define IDC_STATUS_FRAMES_SENT   1012
#define IDC_STATUS_FRAMES_RECEIVED 1013
#define IDC_STATUS_ERRORS_SENT   1014
#define IDC_STATUS_ERRORS_RECEIVED 1015
#define IDC_STATUS_DISCARDS_SENT 1016
#define IDC_STATUS_DISCARDS_RECEIVED 1017
#define IDC_STATUS_RATE_SENT     1018
#define IDC_STATUS_RATE_RECEIVED 1019
#define IDC_STATUS_GRAPH         1020
#define IDC_STATUS_SCALE         1021
#define IDC_STATUS_ADDRESSES     1030
#define IDC_STATUS_LAST_RUN      1031
#define IDC_STATUS_COPY          1040
#define IDC_STATUS_SAVE          1041

// Messages
#define IDS_NO_ADAPTER           2001
// SelectCard's answer both for a number outside the adapter list and for a listed adapter whose
// interface row can no longer be read; the earlier selection then stays.
#define IDS_ADAPTER_GONE         2002
// RunTest's answer for a negative index or one at or past the end of the selected adapter's tests;
// this is checked before IDS_NO_ADAPTER can be given.
#define IDS_NO_SUCH_TEST         2003
#define IDS_NONE                 2004
// What SelectCard and RunTest answer when their guarded body fails.
#define IDS_NO_MEMORY            2005

// Test names
#define IDS_TEST_LINK            2101
// TestName looks these up by position in the selected adapter's tests, so the host's test index is
// not an offset from the first id.
#define IDS_TEST_ADDRESS         2102
#define IDS_TEST_COUNTERS        2103
#define IDS_TEST_ECHO            2104
#define IDS_TEST_GATEWAY         2105
#define IDS_TEST_DNS             2106

// Test failures
#define IDS_LINK_DOWN            2201
// RunTest passes RunNicTest's result to the host and to the status records unchanged.
#define IDS_NO_ADDRESS           2202
#define IDS_COUNTERS_UNREADABLE  2203
#define IDS_COUNTERS_BACKWARDS   2204
#define IDS_STACK_UNAVAILABLE    2205
#define IDS_SOCKET_FAILED        2206
#define IDS_ECHO_NOT_SENT        2207
#define IDS_ECHO_LOST            2208
#define IDS_ECHO_ALTERED         2209
#define IDS_GATEWAY_SILENT       2210
#define IDS_GATEWAY_UNCHECKED    2211
#define IDS_DNS_SILENT           2212
#define IDS_DNS_REFUSES          2213
#define IDS_DNS_UNCHECKED        2214
#define IDS_ADDRESS_AUTOMATIC    2215
