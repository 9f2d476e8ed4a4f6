#pragma once
#include <cstdint>

// The two-phase life nearly every class shares: the constructor only puts
// members to their defaults, a create/open/load/init call does the work and
// answers yes or no, and Release undoes it.
class CStdInterface {
public:
    CStdInterface() = default;
    virtual ~CStdInterface() = default;

    // Puts every member to its default and clears both state flags.
    virtual bool Reset();
    // Frees what the create call acquired, then resets.
    virtual bool Release();

    uint8_t m_bCreated = 0;
    uint8_t m_bReady = 0;
};
