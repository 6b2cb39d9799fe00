/*
 * Sends one UDP datagram from a loopback socket to itself and checks that the same bytes come back
 * from the same address. RunLoopbackEcho starts Winsock, lets EchoOnce do the exchange and shuts
 * Winsock down again. Each stage that fails has its own text id, and 0 means success.
 */
#include "LoopbackEcho.h"
#include "Kr220NicResource.h"
#include "UdpSocket.h"
#include <winsock2.h>
#include <cstdio>
#include <cstring>

namespace {

const long ECHO_TIMEOUT_SECONDS = 2;

sockaddr_in LoopbackAddress()
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;   // any free port
    return address;
}

bool WaitReadable(SOCKET s)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval timeout = { ECHO_TIMEOUT_SECONDS, 0 };
    // A timeout gives 0 and an error SOCKET_ERROR, so both count as not readable. Windows ignores
    // the first argument.
    return select(0, &readable, nullptr, nullptr, &timeout) == 1;
}

UINT EchoOnce()
{
    CUdpSocket s(AF_INET);
    if (s == INVALID_SOCKET)
        return IDS_SOCKET_FAILED;
    sockaddr_in self = LoopbackAddress();
    int selfLength = sizeof self;
    // Binding to port 0 lets the system choose a port, and getsockname writes it back into self.
    // From then on self is both the destination and the sender expected.
    if (bind(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&self), &selfLength) != 0)
        return IDS_SOCKET_FAILED;

    // Unique per run, so that an old datagram cannot pass for this one.
    static LONG s_run;
    char sent[64];
    // The longest text is 47 characters (14 of prefix, numbers of 10, 11 and 10, two slashes), so
    // it fits in 64.
    int sentLength = snprintf(sent, sizeof sent, "KR220NIC echo %lu/%ld/%lu",
                              GetCurrentProcessId(), InterlockedIncrement(&s_run), GetTickCount());
    if (sendto(s, sent, sentLength, 0, reinterpret_cast<sockaddr*>(&self), sizeof self) != sentLength)
        return IDS_ECHO_NOT_SENT;

    if (!WaitReadable(s))
        return IDS_ECHO_LOST;
    char received[sizeof sent];
    sockaddr_in from = {};
    int fromLength = sizeof from;
    int receivedLength = recvfrom(s, received, sizeof received, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (receivedLength == SOCKET_ERROR)
        return IDS_ECHO_LOST;
    bool sameSender = from.sin_addr.s_addr == self.sin_addr.s_addr && from.sin_port == self.sin_port;
    if (!sameSender || receivedLength != sentLength || memcmp(received, sent, static_cast<size_t>(sentLength)) != 0)
        return IDS_ECHO_ALTERED;
    return 0;
}

} // namespace

UINT RunLoopbackEcho()
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return IDS_STACK_UNAVAILABLE;
    // EchoOnce is a function of its own so that its socket object is gone before WSACleanup runs.
    UINT result = EchoOnce();
    WSACleanup();
    return result;
}
