// The echo test: the machine's network stack must hand back a UDP datagram
// that a socket on 127.0.0.1 sends to itself. Nothing leaves the machine.
#pragma once
#include <windows.h>

// 0 when the datagram came back unchanged, else the id of the failure text.
UINT RunLoopbackEcho();
