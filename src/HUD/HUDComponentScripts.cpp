/*
 * Reads the HUD's components from their script files, one file for each component class, starting
 * with the plain ones and ending with the radar.
 */
#include "HUD/HUDComponentScripts.h"

#include "Application/LoadAssetFile.h"
#include "HUD/HUDComponent.h"
#include "HUD/HUDNumberStringComponent.h"
#include "HUD/HUDRadarComponent.h"
#include "HUD/HUDShipStatusComponent.h"
#include "HUD/HUDSimpleTextComponent.h"
#include "HUD/HUDStatusBarComponent.h"
#include "HUD/HUDTextBoxComponent.h"
#include "HUD/HUDTextInputComponent.h"
#include "HUD/HUDTextTableComponent.h"

void LoadHUDComponentScripts() {
    // A component with frame durations is checked against its image's frame count while it loads
    // and is refused without an image, which is why the images have to come first.
    LoadAssetFile<CHUDComponent>("Scripts\\HUDComponents.txt");
    LoadAssetFile<CHUDSimpleTextComponent>("Scripts\\HUDSimpleTextComponents.txt");
    LoadAssetFile<CHUDTextBoxComponent>("Scripts\\HUDTextBoxComponents.txt");
    LoadAssetFile<CHUDTextTableComponent>("Scripts\\HUDTextTableComponents.txt");
    LoadAssetFile<CHUDTextInputComponent>("Scripts\\HUDTextInputComponents.txt");
    LoadAssetFile<CHUDNumberStringComponent>("Scripts\\HUDNumberStringComponents.txt");
    LoadAssetFile<CHUDStatusBarComponent>("Scripts\\HUDStatusBarComponents.txt");
    LoadAssetFile<CHUDShipStatusComponent>("Scripts\\HUDShipStatusComponents.txt");
    LoadAssetFile<CHUDRadarComponent>("Scripts\\HUDRadarComponents.txt");
}
