/*
 * Turns a binding into the name shown for it, and swaps bracketed action ids in a text for the
 * names of the keys bound to them. WithBoundKeys and NamesBoundKeys scan alike and both leave the
 * decision to BracketedAction, so they agree on which brackets count.
 */
#include "Input/KeyNames.h"

#include <optional>

#include "Definitions/InputTables.h"

namespace {

// The action whose id stands between the brackets that open at uOpen.
std::optional<size_t> BracketedAction(const std::string& strText, size_t uOpen, size_t& uClose) {
    uClose = strText.find(']', uOpen);
    if (uClose == std::string::npos) return std::nullopt;
    const std::string strId = strText.substr(uOpen + 1, uClose - uOpen - 1);
    for (size_t i = 0; i < GAME_ACTION_COUNT; ++i)
        if (strId == GAME_ACTION_IDS[i]) return i;
    return std::nullopt;
}

std::string KeyOnItsCap(KeyBinding binding) {
    const char* pszName = BindingName(binding);
    // A binding without a name borrows the first table entry's. Only a lone a to z is raised, so
    // "TAB" stays as it is.
    std::string strName = pszName ? pszName : KEY_NAMES[0].name;
    if (strName.size() == 1 && strName[0] >= 'a' && strName[0] <= 'z') strName[0] = static_cast<char>(strName[0] - 'a' + 'A');
    return strName;
}

}  // namespace

const char* BindingName(KeyBinding binding) {
    const uint8_t u8Device = static_cast<uint8_t>(binding >> 8);
    const uint8_t u8Code = static_cast<uint8_t>(binding);
    if (u8Device & KEY_DEVICE_KEYBOARD) return LookupNameByValue(u8Code, KEY_NAMES);
    if (u8Device & KEY_DEVICE_MOUSE) return LookupNameByValue(u8Code, MOUSE_INPUT_NAMES);
    return nullptr;
}

std::string WithBoundKeys(const std::string& strText, const KeyBindings& bindings) {
    std::string strOut;
    // Start of the text not yet copied to strOut.
    size_t uFrom = 0;
    for (size_t uOpen = strText.find('['); uOpen != std::string::npos; uOpen = strText.find('[', uOpen + 1)) {
        size_t uClose = 0;
        const std::optional<size_t> action = BracketedAction(strText, uOpen, uClose);
        // The search resumes one character on, not past the closing bracket: in "[[WEAPON_FIRE_1]"
        // the first "[" is kept and the second still matches.
        if (!action) continue;
        strOut += strText.substr(uFrom, uOpen - uFrom) + KeyOnItsCap(bindings[*action]);
        uFrom = uClose + 1;
        uOpen = uClose;
    }
    return strOut + strText.substr(uFrom);
}

bool NamesBoundKeys(const std::string& strText) {
    for (size_t uOpen = strText.find('['); uOpen != std::string::npos; uOpen = strText.find('[', uOpen + 1)) {
        size_t uClose = 0;
        if (BracketedAction(strText, uOpen, uClose)) return true;
    }
    return false;
}
