/*
 * Both calls only clear the two flags and return false.
 */
#include "Core/StdInterface.h"

bool CStdInterface::Reset() {
    m_bCreated = 0;
    m_bReady = 0;
    return false;
}

bool CStdInterface::Release() {
    m_bCreated = 0;
    m_bReady = 0;
    return false;
}
