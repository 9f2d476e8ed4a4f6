#include "MenuSystem/MenuSeams.h"

#include "Application/FatalError.h"

MenuSeams DefaultMenuSeams() {
    MenuSeams seams;
    seams.StartLevel = [] {};
    seams.GetLevelState = [](uint32_t&, uint32_t&) { return false; };
    seams.SetLevelState = [](uint32_t, uint32_t) {};
    seams.SetFocusInfoVisible = [](bool) {};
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
