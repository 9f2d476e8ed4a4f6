/*
 * Reads a dialog from its asset block as speaker and text pairs, then hands them out in order
 * through a counter that Reset rewinds.
 */
#include "Application/Dialog.h"

#include <string_view>

#include "Core/AssetBlock.h"
#include "Core/DataBuffer.h"
#include "Definitions/Characters.h"

bool CDialog::Reset() {
    m_Lines.clear();
    m_u8LineCounter = 0;
    return CStdInterface::Reset();
}

bool CDialog::Init(CDataBuffer& buffer) { return ReadAssetBlock(*this, buffer, "Dialog"); }

bool CDialog::ParseKeywords(CDataBuffer& buffer) {
    if (CAsset::ParseKeywords(buffer)) return true;
    const int32_t s32Speaker = LookupNameValue(std::string_view(buffer.GetToken()), CHARACTER_KEYWORDS);
    // Zero means the word names no speaker; Advance runs only after a match.
    if (s32Speaker == 0) return false;
    buffer.Advance();
    m_Lines.push_back({s32Speaker, buffer.GetString()});
    return true;
}

// With 255 lines the counter ends at 255 and GetNextLine keeps returning null; at 256 it would
// wrap to 0 and repeat the dialog.
bool CDialog::Verify() { return m_Lines.size() <= MAX_LINES && CAsset::Verify(); }

const DialogLine* CDialog::GetNextLine() {
    if (m_u8LineCounter >= m_Lines.size()) return nullptr;
    return &m_Lines[m_u8LineCounter++];
}
