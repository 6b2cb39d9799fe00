// Resource ids of KR220NIC.DLL. The host gets string ids back from the
// entry points and loads the text from this module.
#pragma once

#define IDB_CARD                 101
#define IDD_ADDRESSES            201

// Address page controls
#define IDC_UNICAST_LIST         1001
#define IDC_GATEWAY_LIST         1002
#define IDC_DNS_LIST             1003

// Messages
#define IDS_NO_ADAPTER           2001
#define IDS_ADAPTER_GONE         2002
#define IDS_NO_SUCH_TEST         2003
#define IDS_NONE                 2004
#define IDS_NO_MEMORY            2005

// Test names
#define IDS_TEST_LINK            2101
#define IDS_TEST_ADDRESS         2102
#define IDS_TEST_COUNTERS        2103
#define IDS_TEST_ECHO            2104
#define IDS_TEST_GATEWAY         2105
#define IDS_TEST_DNS             2106

// Test failures
#define IDS_LINK_DOWN            2201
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
