/*
 * Handles the keywords shared by all assets and checks that a name and release bits were set.
 */
#include "Core/Asset.h"

#include "Application/FatalError.h"
#include "Core/DataBuffer.h"
#include "Definitions/AssetTypes.h"

CAsset::~CAsset() = default;

bool CAsset::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword(KEYWORD_NAME)) {
        m_strName = buffer.GetString();
        return true;
    }
    // Marks a place where a developer wants to stop under a debugger.
    if (buffer.IsKeyword("*break")) return true;
    if (buffer.IsKeyword(KEYWORD_ASSET_TYPE)) {
        // A row with value 0 ends the table. The type's name is matched as a keyword too, so after
        // a failed search the reader still holds the unknown word for the message below.
        for (const auto& row : ASSET_TYPES) {
            if (row.value == 0) break;
            if (buffer.IsKeyword(row.name)) {
                m_u32AssetType = static_cast<uint32_t>(row.value);
                return true;
            }
        }
        FatalError("Unknown Asset Type: <%s>. Forget to add it to ASSET_TYPES in Asset?", buffer.GetToken());
    }
    return false;
}

bool CAsset::Verify() { return !m_strName.empty() && m_u32AssetType != 0; }
