/*
 * Builds a campaign from its script and puts a stage's match rules into words. Init hands the
 * block to ReadAssetBlock; ParseKeywords offers each keyword to the asset base first, then takes
 * the campaign's own, and passes the rest to ParseStageKeyword for the stage added last. Order in
 * the script therefore matters: a Stage line has to come before the settings it owns, and Enemy
 * before the AICoef that scales its skill. StageRuleText works from a stage's settings alone and
 * changes nothing.
 */
#include "Application/Campaign.h"

#include <algorithm>
#include <cmath>

#include "Application/Dialog.h"
#include "Core/AssetStore.h"
#include "Core/AssetBlock.h"
#include "Core/DataBuffer.h"

CCampaign g_Campaign;

namespace {

GameSettings StageDefaults() {
    GameSettings settings;
    settings.m_strLevel = "End of Space";
    settings.m_fStrengthCoefficient.fill(1.0f);
    settings.m_u8Team.fill(1);
    settings.m_u8Team[0] = 0;
    settings.m_strOpponentShips.fill("NONE");
    settings.m_s32KillLimit = 1;
    return settings;
}

// Skills are 0 to 100; a stage deep in a long campaign, or a large
// coefficient, would otherwise push them past what the pilots expect.
int32_t Skill(float fSkill) { return static_cast<int32_t>(std::clamp(fSkill, 0.0f, 100.0f)); }

CDialog* FindDialog(const std::string& name) {
    CDialog* pDialog = nullptr;
    g_Assets.GetAsset(name, pDialog);
    return pDialog;
}

// Small counts in words, as the dialogs say them.
std::string CountWord(int32_t s32Count) {
    static const char* const WORDS[] = {"no",    "one",   "two",   "three", "four",   "five",  "six",
                                        "seven", "eight", "nine",  "ten",   "eleven", "twelve"};
    // The table covers 0 to 12; a negative or larger count falls back to digits, so 13 gives "13".
    return s32Count >= 0 && s32Count <= 12 ? WORDS[s32Count] : std::to_string(s32Count);
}

// The leading space lets the result follow a word directly, and a count of one adds nothing: 3
// gives " three times".
std::string Times(int32_t s32Count) {
    return s32Count == 1 ? "" : s32Count == 2 ? " twice" : " " + CountWord(s32Count) + " times";
}

}  // namespace

std::string StageRuleText(const GameSettings& settings, StageRule rule) {
    // A slot is out once its deaths exceed the limit, the same for every slot.
    const int32_t s32Ships = std::max(settings.m_s32RespawnLimit, 0) + 1;
    // Both an empty name and NONE mark a slot without a rival, so a stage left at its defaults
    // counts zero and has no Win line.
    const auto rivals = static_cast<int32_t>(
        std::count_if(settings.m_strOpponentShips.begin(), settings.m_strOpponentShips.end(),
                      [](const std::string& ship) { return !ship.empty() && ship != "NONE"; }));
    switch (rule) {
        case StageRule::Win:
            if (rivals == 0) return {};
            if (rivals == 1) return "Win: shoot your rival down" + Times(s32Ships) + ".";
            if (s32Ships == 1) return "Win: shoot " + (rivals == 2 ? std::string("both") : "all " + CountWord(rivals)) + " rivals down.";
            return "Win: shoot each of your " + CountWord(rivals) + " rivals down" + Times(s32Ships) + ".";
        case StageRule::Lose:
            if (s32Ships == 1) return "Lose: your one ship goes down.";
            return "Lose: all " + CountWord(s32Ships) + " of your ships go down.";
        case StageRule::Ships: {
            std::string text;
            if (s32Ships == 1) {
                text = "One ship each: no one comes back.";
            } else {
                // Rounds up to whole seconds, so 1500 ms reads as 2 s and only a wait of zero or
                // less reads as at once.
                const int32_t s32Seconds = (std::max(settings.m_s32RespawnTime, 0) + 999) / 1000;
                text = std::string("Shot down with ships to spare: back ") +
                       (s32Seconds == 0 ? "at once." : "in " + std::to_string(s32Seconds) + " s.");
            }
            if (settings.m_s32RoundLength > 0) {
                // Rounded up as well: 90000 ms gives 149999 / 60000, which is 2 min.
                const int32_t s32Minutes = (settings.m_s32RoundLength + 59999) / 60000;
                text += " After " + std::to_string(s32Minutes) + " min more pilots left wins; a tie loses.";
            }
            return text;
        }
    }
    return {};
}

bool CCampaign::Reset() {
    m_DefaultSettings = StageDefaults();
    m_strTitle.clear();
    m_strQuote.clear();
    m_strQuoteOrigin.clear();
    m_Stages.clear();
    m_u8CurrentStage = 0;
    return CStdInterface::Reset();
}

bool CCampaign::Init(CDataBuffer& buffer) { return ReadAssetBlock(*this, buffer, "Campaign"); }

bool CCampaign::ParseKeywords(CDataBuffer& buffer) {
    if (CAsset::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword("Title")) {
        m_strTitle = buffer.GetString();
    } else if (buffer.IsKeyword("Quote")) {
        m_strQuote = buffer.GetString();
    } else if (buffer.IsKeyword("QuoteOrigin")) {
        m_strQuoteOrigin = buffer.GetString();
    } else if (buffer.IsKeyword("Stage")) {
        // The new stage gets its own copy of the defaults, so the keywords that follow change this
        // stage only.
        m_Stages.push_back({buffer.GetString(), {}, m_DefaultSettings, nullptr, nullptr});
    } else {
        return !m_Stages.empty() && ParseStageKeyword(buffer, m_Stages.back());
    }
    return true;
}

bool CCampaign::ReadOpponent(CDataBuffer& buffer, size_t& index) {
    // On false the index is out of range and must not be used; the callers give up before they
    // touch an array.
    index = buffer.GetInt();
    return index < GAME_SETTINGS_SLOTS;
}

bool CCampaign::ParseStageKeyword(CDataBuffer& buffer, CampaignStage& stage) {
    GameSettings& settings = stage.m_Settings;
    size_t index = 0;
    if (buffer.IsKeyword("Level")) {
        settings.m_strLevel = buffer.GetString();
    } else if (buffer.IsKeyword("Player")) {
        settings.m_strPlayerShip = buffer.GetString();
    } else if (buffer.IsKeyword("Difficulty")) {
        settings.m_fDifficulty = buffer.GetFloat();
    } else if (buffer.IsKeyword("RoundLength")) {
        settings.m_s32RoundLength = buffer.GetSignedInt();
    } else if (buffer.IsKeyword("Kills")) {
        settings.m_s32KillLimit = buffer.GetSignedInt();
    } else if (buffer.IsKeyword("Respawns")) {
        settings.m_s32RespawnLimit = buffer.GetSignedInt();
    } else if (buffer.IsKeyword("RespawnTime")) {
        settings.m_s32RespawnTime = buffer.GetSignedInt();
    } else if (buffer.IsKeyword("Points")) {
        settings.m_s32Points = buffer.GetSignedInt();
    } else if (buffer.IsKeyword("Enemy")) {
        if (!ReadOpponent(buffer, index)) return false;
        settings.m_strOpponentShips[index] = buffer.GetString();
        // Skill grows with the stage's place: the first gives 25, the second 26.5 cut to 26, the
        // third 28, and from the 51st on it stays at 100. The stage is already in m_Stages, hence
        // the minus one.
        settings.m_s32AISkill[index] = Skill(25.0f + 1.5f * static_cast<float>(m_Stages.size() - 1));
    } else if (buffer.IsKeyword("AICoef")) {
        if (!ReadOpponent(buffer, index)) return false;
        // Scales the skill stored so far, so a 28 with a coefficient of 1.5 becomes 42 and a
        // second AICoef for the same slot multiplies again.
        settings.m_s32AISkill[index] = Skill(static_cast<float>(settings.m_s32AISkill[index]) * buffer.GetFloat());
    } else if (buffer.IsKeyword("StrengthCoef")) {
        if (!ReadOpponent(buffer, index)) return false;
        settings.m_fStrengthCoefficient[index] = buffer.GetFloat();
    } else if (buffer.IsKeyword("DialogPre")) {
        stage.m_pIntroDialog = FindDialog(buffer.GetString());
    } else if (buffer.IsKeyword("DialogPost")) {
        stage.m_pOutroDialog = FindDialog(buffer.GetString());
    } else {
        return false;
    }
    return true;
}

bool CCampaign::Verify() {
    // With at most 255 stages the last index is 254, which m_u8CurrentStage can hold.
    return !m_Stages.empty() && m_Stages.size() <= MAX_STAGES && CAsset::Verify();
}
