#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Application/GameSetup.h"
#include "Core/Asset.h"
#include "Core/StdInterface.h"

class CDialog;

struct CampaignStage {
    std::string m_strName;
    std::string m_strUnused;  // a second name the game never reads or writes
    GameSettings m_Settings;
    CDialog* m_pIntroDialog = nullptr;
    CDialog* m_pOutroDialog = nullptr;
};

// A sequence of stages, each a whole match set-up with a dialog before and
// after it, flown as one pilot.
class CCampaign : public CAsset, public CStdInterface {
public:
    ASSET_TYPE_NAME(CCampaign)

    // The stage index is a byte, so a campaign holds at most this many.
    static constexpr size_t MAX_STAGES = 255;

    bool Reset() override;
    bool Init(CDataBuffer& buffer) override;
    // Keywords from "Level" on set the last stage; false without one.
    bool ParseKeywords(CDataBuffer& buffer) override;
    // The asset check, and at least one stage.
    bool Verify() override;

    // What every new stage starts from.
    GameSettings m_DefaultSettings;
    std::string m_strTitle;
    std::string m_strQuote;
    std::string m_strQuoteOrigin;
    std::vector<CampaignStage> m_Stages;
    uint8_t m_u8CurrentStage = 0;

private:
    // The opponent index after a per-opponent keyword; false above 7.
    static bool ReadOpponent(CDataBuffer& buffer, size_t& index);
    bool ParseStageKeyword(CDataBuffer& buffer, CampaignStage& stage);
};

// The lines of a stage's rules the stage screens show.
enum class StageRule { Win, Lose, Ships };

// A line of the rules the campaign's match rules apply to a stage with these
// settings: every pilot has the respawn limit + 1 ships, the stage is won when
// no rival has a ship left and lost with the player's last ship (or, with a
// round length, by the count of pilots left when it runs out). The kill
// limit plays no part. Empty when the line has nothing to say.
std::string StageRuleText(const GameSettings& settings, StageRule rule);

// The campaign being played: a copy of the chosen one.
extern CCampaign g_Campaign;
