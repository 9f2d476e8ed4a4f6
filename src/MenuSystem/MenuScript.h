#pragma once
#include <string>

class CDataBuffer;

// How every menu file is tokenised.
inline constexpr const char* MENU_SCRIPT_SEPARATORS = " ,\t:";
inline constexpr const char* MENU_SCRIPT_SINGLE_CHARS = "{}";
// Imported and used files (and link braces) nest at most this deep.
inline constexpr int MENU_SCRIPT_MAX_NESTING = 16;

// Opens a menu file that another one names ("import", "use", a button
// template). The name must be relative and stay inside the game folder,
// and a file may not be read again while it is being read; otherwise, and
// when it cannot be opened, the error is fatal with the given text followed
// by the name. The file counts as open until the guard goes.
class CMenuFileGuard {
public:
    CMenuFileGuard(CDataBuffer& buffer, const std::string& strName, const char* pszOpenError);
    ~CMenuFileGuard();
    CMenuFileGuard(const CMenuFileGuard&) = delete;
    CMenuFileGuard& operator=(const CMenuFileGuard&) = delete;

    // The main menu file: the first one open; not checked against the rules.
    static void OpenMain(CDataBuffer& buffer, const std::string& strName);
};

// A link's braces, which count toward the same nesting limit as files.
class CMenuBraceGuard {
public:
    explicit CMenuBraceGuard(const std::string& strLink);
    ~CMenuBraceGuard();
    CMenuBraceGuard(const CMenuBraceGuard&) = delete;
    CMenuBraceGuard& operator=(const CMenuBraceGuard&) = delete;
};

// Whether a file name that a menu script gives stays inside the game
// folder: relative, no drive, no ".." part.
bool MenuFileStaysInside(const std::string& strName);

// Opens a menu file with the menu tokenising; false when it cannot be read.
bool OpenMenuScript(CDataBuffer& buffer, const std::string& strName);
