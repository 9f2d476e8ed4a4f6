/*
 * Answers a ship's per-frame questions straight from the global input, cursor and game camera, so
 * it keeps no copy of them. Init and Release only switch the created state on and off.
 */
#include "Pilots/LocalPilot.h"

#include "Display/ChaseCamera.h"
#include "Display/Cursor.h"
#include "Input/Input.h"

CLocalPilot g_LocalPilot;

bool CLocalPilot::Release() {
    if (m_bCreated) Reset();
    return false;
}

bool CLocalPilot::Init() {
    if (m_bCreated) return false;
    Reset();
    m_bCreated = m_bReady = 1;
    return true;
}

float CLocalPilot::GetSteerX() const { return g_Cursor.m_fX; }

float CLocalPilot::GetSteerY() const { return g_Cursor.m_fY; }

const uint8_t* CLocalPilot::GetControls() const { return g_Input.m_u8Actions; }

const plat::Matrix* CLocalPilot::GetViewMatrix() const { return &g_ChaseCamera.m_ViewMatrix; }
