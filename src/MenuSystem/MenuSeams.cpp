#include "MenuSystem/MenuSeams.h"


MenuSeams DefaultMenuSeams() {
    MenuSeams seams;
    seams.StartLevel = [] {};
    seams.GetLevelState = [](uint32_t&, uint32_t&) { return false; };
    seams.SetLevelState = [](uint32_t, uint32_t) {};
    seams.SetFocusInfoVisible = [](bool) {};
    seams.PlayerCharacter = [] { return -1; };
    seams.RunningLevelName = [] { return std::string(); };
    seams.CampaignText = [](int32_t) { return std::string(); };
    seams.LayoutHUDForScreen = [] {};
    return seams;
}

MenuSeams g_MenuSeams = DefaultMenuSeams();
