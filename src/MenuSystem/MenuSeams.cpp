#include "MenuSystem/MenuSeams.h"

#include "Application/FatalError.h"
#include "Core/Config.h"

namespace {

// Until the music player lands the volume is only kept, so that the
// configuration saves what the player chose.
float s_fMusicVolume = -1.0f;

}  // namespace

MenuSeams DefaultMenuSeams() {
    MenuSeams seams;
    seams.StartLevel = [] {};
    seams.GetLevelState = [](uint32_t&, uint32_t&) { return false; };
    seams.SetLevelState = [](uint32_t, uint32_t) {};
    seams.SetFocusInfoVisible = [](bool) {};
    seams.SetMusicVolume = [](float fVolume) { s_fMusicVolume = fVolume; };
    seams.GetMusicVolume = [] { return s_fMusicVolume >= 0.0f ? s_fMusicVolume : g_Config.m_fMusicVolume; };
    // A first run: only the first entry of kind 1 is open.
    seams.IsUnlocked = [](uint32_t u32Type, uint32_t u32Value) { return u32Type == 1 && u32Value == 0; };
    // No link of any kind exists yet, so every name is missing, as the
    // store would report it.
    seams.FindListLink = [](const char* pszTypeName, const std::string&) -> CListLink* {
        FatalError("No assets of type <%s> are currently stored", pszTypeName);
    };
    seams.StepListLink = [](CListLink&, bool) {};
    seams.ResetKeyTextsToDefaults = [] {};
    seams.ShowKeyOnKeyTexts = [](uint32_t, uint32_t) {};
    seams.RefreshTextBoxes = [] {};
    return seams;
}

MenuSeams g_MenuSeams = DefaultMenuSeams();
