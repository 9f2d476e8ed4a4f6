#include "Application/GameSetup.h"

#include <cctype>

#include "Application/FatalError.h"
#include "Core/DataBuffer.h"

GameSettings g_GameSettings;
std::map<std::string, int32_t> g_GameConstants;

namespace {

// The integer getter would read a missing value as 0 and swallow the next
// entry's keyword with it, so the value must at least begin like one of the
// getter's numbers: "b101" binary, or a sign and a digit (decimal, "0x1F"
// hex, "017" octal).
bool StartsLikeInteger(const char* token) {
    if ((token[0] == 'b' || token[0] == 'B') && (token[1] == '0' || token[1] == '1')) {
        return true;
    }
    if (*token == '+' || *token == '-') {
        ++token;
    }
    return std::isdigit(static_cast<unsigned char>(*token)) != 0;
}

}  // namespace

bool ReadGameConstant(CDataBuffer& buffer) {
    if (!buffer.IsKeyword("Projectile")) {
        return false;
    }
    if (buffer.IsEnd()) {
        FatalError("Game constant without a name in %s", GAME_CONSTANTS_SCRIPT);
    }
    const std::string name = buffer.GetString();
    if (buffer.IsEnd() || !StartsLikeInteger(buffer.GetToken())) {
        FatalError("Game constant <%s> has no integer value in %s", name.c_str(),
                   GAME_CONSTANTS_SCRIPT);
    }
    // Read as every number in a script is; a minus wraps, so "-7" is -7.
    const int32_t value = static_cast<int32_t>(buffer.GetInt());
    g_GameConstants.emplace(name, value);
    return true;
}

void LoadGameConstants() {
    CDataBuffer buffer;
    if (!buffer.Open(GAME_CONSTANTS_SCRIPT, ":,\t ")) {
        FatalError("Unable to initialize data buffer");
    }
    while (ReadGameConstant(buffer) && !buffer.IsEnd()) {
    }
    buffer.Release();
}
