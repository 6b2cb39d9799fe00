// IP Helper's declarations. Its interface table types are only declared
// when the socket headers come first, in this order.
#pragma once
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
