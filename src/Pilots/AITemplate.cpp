/*
 * Reads a template's name and weights from a script, offering each keyword to the base asset
 * before its own four.
 */
#include "Pilots/AITemplate.h"

#include "Core/DataBuffer.h"

bool CAITemplate::Init(CDataBuffer& buffer) {
    if (!buffer.IsKeyword("AITemplate")) return false;
    m_strName = buffer.GetString();
    // The parsing happens in the condition; an unknown keyword ends the template without making it
    // fail.
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    return true;
}

bool CAITemplate::ParseKeywords(CDataBuffer& buffer) {
    if (CAsset::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword("HitRun")) {
        m_s32HitRun = buffer.GetSignedInt();
    } else if (buffer.IsKeyword("Distance")) {
        m_s32Distance = buffer.GetSignedInt();
    } else if (buffer.IsKeyword("Close")) {
        m_s32Close = buffer.GetSignedInt();
    } else if (buffer.IsKeyword("Front")) {
        m_s32Front = buffer.GetSignedInt();
    } else {
        return false;
    }
    return true;
}
