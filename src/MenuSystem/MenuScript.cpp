/*
 * Opens menu script files and tracks the ones being read, so that imports can neither loop, nest
 * too deep nor reach outside the game folder. A file guard pushes the normalised name on a shared
 * stack and raises a shared depth count; a brace guard raises the count alone. Both undo this when
 * destroyed, so guards must end in the reverse order of their creation. OpenMain comes first and
 * resets stack and count.
 */
#include "MenuSystem/MenuScript.h"

#include <algorithm>
#include <vector>

#include "Application/FatalError.h"
#include "Core/DataBuffer.h"

namespace {

int s_nNesting = 0;
// The files being read, outermost first, in the form Canonical gives.
std::vector<std::string> s_OpenFiles;

// Either slash separates; case is ignored, as the file service matches it.
std::string Canonical(const std::string& strName) {
    std::string out = strName;
    std::replace(out.begin(), out.end(), '\\', '/');
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

// A name that leaves the game folder: absolute, a drive, or a ".." part.
bool LeavesGameFolder(const std::string& strCanonical) {
    if (strCanonical.empty() || strCanonical[0] == '/') return true;
    if (strCanonical.size() > 1 && strCanonical[1] == ':') return true;
    size_t uStart = 0;
    // The bound includes the end, so an empty part after a trailing slash is still in range for
    // compare. Whole parts are matched: "a/../b" is refused at its second part, "a/..b" passes.
    while (uStart <= strCanonical.size()) {
        size_t uEnd = strCanonical.find('/', uStart);
        if (uEnd == std::string::npos) uEnd = strCanonical.size();
        if (strCanonical.compare(uStart, uEnd - uStart, "..") == 0) return true;
        uStart = uEnd + 1;
    }
    return false;
}

}  // namespace

bool MenuFileStaysInside(const std::string& strName) { return !LeavesGameFolder(Canonical(strName)); }

bool OpenMenuScript(CDataBuffer& buffer, const std::string& strName) {
    buffer.AddSingleCharTokens(MENU_SCRIPT_SINGLE_CHARS);
    return buffer.Open(strName, MENU_SCRIPT_SEPARATORS);
}

CMenuFileGuard::CMenuFileGuard(CDataBuffer& buffer, const std::string& strName, const char* pszOpenError) {
    const std::string strCanonical = Canonical(strName);
    const bool bAlreadyOpen = std::find(s_OpenFiles.begin(), s_OpenFiles.end(), strCanonical) != s_OpenFiles.end();
    if (bAlreadyOpen || LeavesGameFolder(strCanonical) || !OpenMenuScript(buffer, strName)) {
        FatalError("%s%s", pszOpenError, strName.c_str());
    }
    // The count does not include this file yet: with a limit of 16 the sixteenth nested guard
    // passes and the seventeenth fails.
    if (s_nNesting >= MENU_SCRIPT_MAX_NESTING) {
        FatalError("Menu files nest more than %d deep at %s", MENU_SCRIPT_MAX_NESTING, strName.c_str());
    }
    s_OpenFiles.push_back(strCanonical);
    ++s_nNesting;
}

CMenuFileGuard::~CMenuFileGuard() {
    s_OpenFiles.pop_back();
    --s_nNesting;
}

CMenuBraceGuard::CMenuBraceGuard(const std::string& strLink) {
    if (s_nNesting >= MENU_SCRIPT_MAX_NESTING) {
        FatalError("Menu links nest more than %d deep at %s", MENU_SCRIPT_MAX_NESTING, strLink.c_str());
    }
    ++s_nNesting;
}

CMenuBraceGuard::~CMenuBraceGuard() { --s_nNesting; }

void CMenuFileGuard::OpenMain(CDataBuffer& buffer, const std::string& strName) {
    if (!OpenMenuScript(buffer, strName)) FatalError("Unable to find main menu file");
    // No guard pops this name, so the main file stays at the bottom of the stack and cannot be
    // imported; it adds nothing to the depth.
    s_OpenFiles.assign(1, Canonical(strName));
    s_nNesting = 0;
}

