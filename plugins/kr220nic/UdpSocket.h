// CUdpSocket: one UDP socket of the given address family, closed when the
// object goes. The caller has started Winsock.
#pragma once
#include <winsock2.h>

class CUdpSocket {
public:
    explicit CUdpSocket(int family) : m_socket(socket(family, SOCK_DGRAM, IPPROTO_UDP)) {}
    ~CUdpSocket()
    {
        if (m_socket != INVALID_SOCKET)
            closesocket(m_socket);
    }
    CUdpSocket(const CUdpSocket&) = delete;
    CUdpSocket& operator=(const CUdpSocket&) = delete;

    operator SOCKET() const { return m_socket; }

private:
    SOCKET m_socket;
};
