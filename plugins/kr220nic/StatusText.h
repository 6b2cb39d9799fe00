// How the Status page and the status report word an adapter's facts. Each
// function works only on what it is given, so that every answer the system
// may give can be tried, also those this Wine never gives.
#pragma once
#include "AdapterStatus.h"
#include <string>
#include <vector>

// Disabled where the adapter is switched off, Not connected where it is on
// but its medium (cable, wireless association) is not, else Connected.
LinkCondition LinkConditionOf(NET_IF_ADMIN_STATUS admin, IF_OPER_STATUS oper, NET_IF_MEDIA_CONNECT_STATE media);
// "Connected", "Not connected", "Disabled", "Not present".
std::string LinkText(LinkCondition link);

// A speed in the units Windows shows: "56 Kbps", "100 Mbps", "866.7 Mbps",
// "1.0 Gbps", "2.5 Gbps"; empty for 0 (not known).
std::string SpeedText(ULONG64 bitsPerSecond);
// One speed where receive and transmit agree, else both named:
// "Receive 1.0 Gbps, transmit 100 Mbps"; "Not available" when neither is known.
std::string SpeedLine(ULONG64 receive, ULONG64 transmit);

// The adapter's type: "Ethernet", "Wireless LAN", ...
std::string TypeText(IFTYPE type);
// "00:1A:2B:3C:4D:5E"; empty for none.
std::string MacText(const BYTE* mac, ULONG length);

// A count with thousands separated: "1,234,567".
std::string CountText(ULONG64 count);
// Bytes per second: "0 B/s", "512 B/s", "12.3 KB/s", "4.5 MB/s".
std::string RateText(double bytesPerSecond);

// True for an address the system gave itself because no DHCP server
// answered (169.254.x.x) and for an IPv6 link-local one (fe80::/10), with
// or without its prefix length.
bool IsAutomaticPrivate(const std::string& address);
// True when there are addresses and every one of them is automatic private.
bool OnlyAutomaticPrivate(const std::vector<std::string>& addresses);
