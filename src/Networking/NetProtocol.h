#pragma once
#include <cstdint>
#include <string>

class CNetMessageReader;

// Why the transport lost a host.
enum class NetHostLoss : uint8_t {
    Closed,      // the peer closed the connection or the socket failed
    Silent,      // nothing came from it for too long
    BadMessage,  // it sent something no honest peer sends
    QueueFull,   // it stopped reading what we send
};

// What the transport hands to the game protocol above it: every whole
// message, the connection events and the lines for the HUD's text box. The
// protocol installs its own with CNetSocket::SetProtocol; until then a null
// protocol takes every message and shows nothing.
class INetProtocol {
public:
    virtual ~INetProtocol() = default;

    // One whole message from host u8HostId, the socket slot it came on (never
    // an id byte inside it). False, or a read past its end, marks the message
    // bad: the transport logs it and drops the host.
    virtual bool HandleMessage(uint8_t u8HostId, CNetMessageReader& message) = 0;
    // The server accepted a client and sent it its host id.
    virtual void ClientAccepted(uint8_t u8HostId) = 0;
    // A host is being lost. On the server the client's slot is still
    // connected, so the protocol can tell the others; the transport closes it
    // afterwards. On a client the protocol may leave the game itself; when it
    // does not, the transport disconnects.
    virtual void HostLost(uint8_t u8HostId, NetHostLoss loss) = 0;
    // A line for the HUD's text box ("HUD_INFOBOX").
    virtual void InfoLine(const std::string& strLine) = 0;
    // Every connection is gone: the remote players are forgotten.
    virtual void ClearPlayerIdMap() = 0;
};

// The protocol of a transport nobody has given one yet.
class CNullNetProtocol final : public INetProtocol {
public:
    bool HandleMessage(uint8_t, CNetMessageReader&) override { return true; }
    void ClientAccepted(uint8_t) override {}
    void HostLost(uint8_t, NetHostLoss) override {}
    void InfoLine(const std::string&) override {}
    void ClearPlayerIdMap() override {}
};
