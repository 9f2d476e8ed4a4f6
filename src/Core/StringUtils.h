#pragma once
#include <string>
#include <string_view>

// Script keywords and asset names compare this way: ASCII letters without
// regard to case, every other byte exactly.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Replaces every occurrence of the pattern, searching on after each inserted
// replacement, so a replacement that contains the pattern is inserted once.
// An empty pattern changes nothing.
void ReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement);

// The text as wide characters. Game text is UTF-8 here; a byte that does not
// start a valid UTF-8 sequence stands for itself (Latin-1), so no input is
// ever lost or rejected.
std::wstring ToWideString(const std::string& text);
