#pragma once
#include <array>
#include <cstdint>

#include "Definitions/NameValue.h"

// Release groups of assets, as bits of an asset's type mask. The "NULL" row
// ends the table for the "Asset_Type" reader, which stops before the first
// row holding 0, so no script can name it.
inline constexpr std::array<NameValueEntry<int32_t>, 4> ASSET_TYPES{{
    {"Game", 4},
    {"Level", 1},
    {"Menu", 2},
    {"NULL", 0},
}};

// Script distances and speeds are written in units twelve times larger than
// the world's; readers scale them down by this, and the 3D sound rolloff
// uses it too.
inline constexpr float SCRIPT_UNIT_SCALE = 1.0f / 12.0f;

// Texts shared by several parsers; keywords compare without regard to case.
inline constexpr const char* STRING_EMPTY = "";
inline constexpr const char* KEYWORD_NAME = "Name";
inline constexpr const char* KEYWORD_ASSET_TYPE = "Asset_Type";
inline constexpr const char* KEYWORD_DISPLAY_OBJECT_2D = "DisplayObject2D";
inline constexpr const char* KEYWORD_DISPLAY_OBJECT_3D = "Display_Object3D";
inline constexpr const char* KEYWORD_MESH = "Mesh";
inline constexpr const char* KEYWORD_TEXTURE = "Texture";
inline constexpr const char* KEYWORD_TEXTURE_SET = "TextureSet";
inline constexpr const char* KEYWORD_SCALE = "Scale";
inline constexpr const char* KEYWORD_ORIENTATION = "Orientation";
inline constexpr const char* KEYWORD_DIRECTION = "Direction";
inline constexpr const char* KEYWORD_DIFFUSE = "Diffuse";

inline constexpr const char* DEFAULT_PLAYER_NAME = "Player";
inline constexpr const char* DEFAULT_SERVER_ADDRESS = "0.0.0.0";
inline constexpr const char* DEFAULT_AI_TEMPLATE_NAME = "default";

inline constexpr const char* EXTRAS_LIST_SCRIPT = "Scripts\\Extras.txt";
inline constexpr const char* SPECIALS_LIST_SCRIPT = "Scripts\\Specials.txt";

// A file of the music folder is played when its extension equals one of these.
inline constexpr std::array<const char*, 2> MUSIC_FILE_EXTENSIONS{"mp3", "wma"};
