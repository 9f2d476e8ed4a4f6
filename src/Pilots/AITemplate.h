#pragma once
#include <cstdint>

#include "Core/Asset.h"
#include "Definitions/AssetTypes.h"

// Four behaviour weights a computer pilot copies when it is bound to a ship,
// looked up by the ship's asset name. No rule of the pilot reads them yet;
// they are kept so the scripts can carry them.
class CAITemplate : public CAsset {
public:
    ASSET_TYPE_NAME(CAITemplate)

    // "AITemplate" <name>, then keywords until one is not known.
    bool Init(CDataBuffer& buffer) override;
    // The asset keywords, then "HitRun", "Distance", "Close" and "Front",
    // each with an integer.
    bool ParseKeywords(CDataBuffer& buffer) override;

    int32_t m_s32HitRun = 0;
    int32_t m_s32Distance = 0;
    int32_t m_s32Close = 0;
    int32_t m_s32Front = 0;
};
