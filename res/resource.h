// Resource ids of the program.
#pragma once

// Dialogs
#define IDD_GENERAL        4096
#define IDD_DIAG           4108
#define IDD_TESTS          4112

// Icons, menus
#define IDI_APPLET         4097
#define IDI_LINK_UP        4124
#define IDI_LINK_DOWN      4125
#define IDR_TRAY           4126
#define ID_TRAY_OPEN       32768

// About box
#define IDD_ABOUT          4121
#define IDC_ABOUT_VERSION  4098
#define IDC_ABOUT_LINK     4101
#define IDC_ABOUT_BUILD    4103
#define IDC_ABOUT_COPYRIGHT 8203

// Main dialog controls
#define IDC_SHEET_FRAME    8194
#define IDC_CARD_LIST      8195
#define IDC_TRAY_CHECK     8208
#define IDC_TRAY_LABEL     8209

// General page controls
#define IDC_INSTANCE_ID     4099
#define IDC_LAST_MODIFIED   4100
#define IDC_MAC_ADDRESS     4102
#define IDC_ADAPTER_VERSION 4105
#define IDC_NOTICE          4107
#define IDC_MEMORY_ADDRESS  4109
#define IDC_BUS_SLOT_FUNC   4111
#define IDC_IMAGE_PATH      4113
#define IDC_DRIVER_VERSION  4115
#define IDC_DESCRIPTION     4117
#define IDC_COPYRIGHT       4118

// Diagnostics page controls
#define IDC_TEST_CHIP      8193
#define IDC_STOP_TESTING   8199
#define IDC_TEST_BAR       8200
#define IDC_TEST_LOG       8202

// System menu and strings
#define IDM_ABOUTBOX       4120
#define IDS_TEST_ABORTED   23
#define IDS_ABOUTBOX       26

// Priorities page and the rule dialog
#define IDD_APPINFO         4127
#define IDD_PRIORITIES      4128
#define IDC_COS_GROUP       1000
#define IDC_COS_ENABLED     1001
#define IDC_COS_DISABLED    1002
#define IDC_COS_LIST        1003
#define IDC_COS_NEW         1004
#define IDC_COS_EDIT        1005
#define IDC_COS_DELETE      1006
#define IDC_COS_ON          1007
#define IDC_COS_OFF         1008
#define IDC_COS_RIGHTS      1019
#define IDC_COS_SKIPPED     1020
#define IDC_COS_DRIVER_LIMIT 1021
#define IDC_APP_NAME        1009
#define IDC_RANGE_START     1011
#define IDC_RANGE_END       1013
#define IDC_PRIORITY        1014
#define IDC_PROTO_TCP       1016
#define IDC_PROTO_UDP       1017
#define IDC_PROTO_IPX       1018

// Initialisation data of a dialog's controls (items of its combo boxes)
#define RT_DLGINIT_DATA     240
