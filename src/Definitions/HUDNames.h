#pragma once
#include <array>

#include "Definitions/NameValue.h"

// The HUD script binds components to fixed element slots by these names.
// A slot is the index of the first entry equal to the element name, letter
// case included; the keywords further down compare without regard to case.

inline constexpr std::array<const char*, 11> HUD_BOX_NAMES{
    "HUD_METER_BOX",
    "HUD_STATUSBOX_SHIP",
    "HUD_STATUSBOX_TARGET",
    "HUD_SPEED_BOX",
    "HUD_COMBO_HITMSG",
    "HUD_COMBO_BEATSMSG",
    "HUD_MISSILEWARNING",
    "HUD_BOUNDSWARNING",
    "HUD_EMPWARNING",
    "HUD_DIALOGICON",
    "HUD_PAUSEMSG",
};

// Slot = character number; slot 0 is the generic portrait, and character 16
// (none) has no portrait.
inline constexpr std::array<const char*, 16> HUD_PORTRAIT_NAMES{
    "HUD_PORTRAIT",
    "HUD_PORTRAIT_BETH",
    "HUD_PORTRAIT_CHIEF",
    "HUD_PORTRAIT_JESSICA",
    "HUD_PORTRAIT_JAZZ",
    "HUD_PORTRAIT_LAURA",
    "HUD_PORTRAIT_MAELCUM",
    "HUD_PORTRAIT_MIRANDA",
    "HUD_PORTRAIT_RAZOR",
    "HUD_PORTRAIT_JAKE",
    "HUD_PORTRAIT_THEMAN",
    "HUD_PORTRAIT_RAY",
    "HUD_PORTRAIT_ED",
    "HUD_PORTRAIT_DREAD",
    "HUD_PORTRAIT_OFFICER",
    "HUD_PORTRAIT_FLINT",
};

inline constexpr std::array<const char*, 6> HUD_NUMBER_STRING_NAMES{
    "HUD_SETSPEED", "HUD_CURSPEED", "HUD_TARGETDIST", "HUD_TARGETSPEED", "HUD_NUMKILLS", "HUD_TIMER",
};

inline constexpr std::array<const char*, 5> HUD_STATUS_BAR_NAMES{
    "HUD_METER_WEAPON", "HUD_METER_EXTRA", "HUD_METER_VOLUME", "HUD_METER_PLAYERHULL",
    "HUD_METER_TARGETHULL",
};

inline constexpr std::array<const char*, 2> HUD_SHIP_STATUS_NAMES{
    "HUD_SHIPSTATUS_SHIP",
    "HUD_SHIPSTATUS_TARGET",
};

inline constexpr std::array<const char*, 17> HUD_SIMPLE_TEXT_NAMES{
    "HUD_SHIP_NAME",
    "HUD_TARGET_NAME",
    "HUD_FOCUS_NAME",
    "HUD_TARGET_LOST",
    "HUD_NO_TARGET",
    "HUD_COMBO_DIGITS",
    "HUD_SCORE_LABEL",
    "HUD_TARGSPEED_LABEL",
    "HUD_TARGDIST_LABEL",
    "HUD_ABSORBED_MSG",
    "HUD_REFLECTED_MSG",
    "HUD_NO_AMMO_MSG",
    "HUD_NO_LOCK_MSG",
    "HUD_REDTEAMSCORE_LABEL",
    "HUD_BLUETEAMSCORE_LABEL",
    "HUD_REDTEAMSCORE",
    "HUD_BLUETEAMSCORE",
};

// Elements that have one slot each.
inline constexpr const char* HUD_INFOBOX_NAME = "HUD_INFOBOX";
inline constexpr const char* HUD_TEXTINPUT_NAME = "HUD_TEXTINPUT";
inline constexpr const char* HUD_WEAPONLIST_NAME = "HUD_WEAPONLIST";
inline constexpr const char* HUD_SCORELIST_NAME = "HUD_SCORELIST";
inline constexpr const char* HUD_RADAR_NAME = "HUD_RADAR";

// The HUD block header.
inline constexpr const char* HUD_KEYWORD_HUD = "HUD";

// Binding keywords of the HUD script, which are also the block headers of
// the component scripts.
inline constexpr const char* HUD_KEYWORD_COMPONENT = "HUD_Component";
inline constexpr const char* HUD_KEYWORD_PORTRAIT = "HUD_Portrait";
inline constexpr const char* HUD_KEYWORD_SIMPLE_TEXT = "HUD_SimpleText";
inline constexpr const char* HUD_KEYWORD_TEXTBOX = "HUD_Textbox";
inline constexpr const char* HUD_KEYWORD_TEXT_INPUT = "HUD_TextInput";
inline constexpr const char* HUD_KEYWORD_NUMBER_STRING = "HUD_NumberString";
inline constexpr const char* HUD_KEYWORD_TEXT_TABLE = "HUD_TextTable";
inline constexpr const char* HUD_KEYWORD_RADAR = "HUD_Radar";
inline constexpr const char* HUD_KEYWORD_STATUS_BAR = "HUD_StatusBar";
inline constexpr const char* HUD_KEYWORD_SHIP_STATUS = "HUD_ShipStatus";

// Further keywords of the HUD script.
inline constexpr const char* HUD_KEYWORD_LOCK_ON_CURSOR = "HUD_LockOnCursor";
inline constexpr const char* HUD_KEYWORD_LOCK_ON_SOUND = "HUD_LockOnSound";
inline constexpr const char* HUD_KEYWORD_MINI_HULL_METER = "HUD_MiniHullMeter";
inline constexpr const char* HUD_KEYWORD_MINI_SHIELD_METER = "HUD_MiniShieldMeter";
inline constexpr const char* HUD_KEYWORD_TAG = "HUD_Tag";
inline constexpr const char* HUD_KEYWORD_HULL_METER_COLORS = "HUD_HullMeterColors";
inline constexpr const char* HUD_KEYWORD_WEAPON_METER_COLORS = "HUD_WeaponMeterColors";
inline constexpr const char* HUD_KEYWORD_EXTRA_METER_COLORS = "HUD_ExtraMeterColors";
inline constexpr const char* HUD_KEYWORD_SPECIAL_METER_COLORS = "HUD_SpecialMeterColors";
inline constexpr const char* HUD_KEYWORD_TOP_TEAM_SCORE_Y = "HUD_TopTeamScoreY";

// Keywords of every component; its image comes after KEYWORD_DISPLAY_OBJECT_2D
// (Definitions/AssetTypes.h).
inline constexpr const char* HUD_KEYWORD_POS = "Pos";
inline constexpr const char* HUD_KEYWORD_VISIBLE = "Visible";
inline constexpr const char* HUD_KEYWORD_FRAME_DURATIONS = "Frame_Durations";

// Keywords of the text components.
inline constexpr const char* HUD_KEYWORD_FONT = "Font";
inline constexpr const char* HUD_KEYWORD_STRING = "String";
inline constexpr const char* HUD_KEYWORD_TEXT_COLOR = "Text_Color";
inline constexpr const char* HUD_KEYWORD_ROWS = "Rows";
inline constexpr const char* HUD_KEYWORD_ROW_WIDTH = "Row_Width";
inline constexpr const char* HUD_KEYWORD_TEXT_OFFSET = "Text_Offset";
inline constexpr const char* HUD_KEYWORD_PREFIX = "Prefix";
inline constexpr const char* HUD_KEYWORD_PREFIX_COLOR = "Prefix_Color";
inline constexpr const char* HUD_KEYWORD_NUMBER_FONT = "Number_Font";
inline constexpr const char* HUD_KEYWORD_TRACKING = "Tracking";
inline constexpr const char* HUD_KEYWORD_PRECISION = "Precision";
inline constexpr const char* HUD_KEYWORD_DEFAULT_COLOR = "Default_Color";
inline constexpr const char* HUD_KEYWORD_SPECIAL_COLOR = "Special_Color";
inline constexpr const char* HUD_KEYWORD_TIMER = "Timer";
inline constexpr const char* HUD_KEYWORD_COLUMNS = "Columns";
inline constexpr const char* HUD_KEYWORD_NUM_COLORS = "Num_Colors";
inline constexpr const char* HUD_KEYWORD_COLUMN_WIDTH = "Column_Width";
inline constexpr const char* HUD_KEYWORD_TABLE_WIDTH = "Table_Width";
inline constexpr const char* HUD_KEYWORD_ROW_PADDING = "Row_Padding";
// The room of a text (1024 x 768 units) and a table's column whose texts
// are drawn smaller to keep within the table's width: names fit there.
inline constexpr const char* HUD_KEYWORD_MAX_WIDTH = "Max_Width";
inline constexpr const char* HUD_KEYWORD_FIT_COLUMN = "Fit_Column";
// Also names the radar's blip image.
inline constexpr const char* HUD_KEYWORD_ICONS = "Icons";

// Keywords of the graphic components.
inline constexpr const char* HUD_KEYWORD_RADIUS = "Radius";
inline constexpr const char* HUD_KEYWORD_BAR_IMAGE = "Bar_Image";
inline constexpr const char* HUD_KEYWORD_OFFSET = "Offset";
inline constexpr const char* HUD_KEYWORD_LENGTH = "Length";
inline constexpr const char* HUD_KEYWORD_VERTICAL = "Vertical";
inline constexpr const char* HUD_KEYWORD_SHIELD_POS = "ShieldPos";
inline constexpr const char* HUD_KEYWORD_SHIP_POS = "ShipPos";
inline constexpr const char* HUD_KEYWORD_BASE_COLOR = "BaseColor";
inline constexpr const char* HUD_KEYWORD_MAX_COLOR = "MaxColor";
