#pragma once
#include <string>

// Game paths as the Files service takes them ("Scripts\A.txt", any case).

// True when the path names a file that opens for reading; false for an
// empty path or a folder.
bool FileExists(const std::string& path);
// The whole file, bytes unchanged, into text (emptied first). False, text
// untouched, when the file cannot be read.
bool ReadFileToString(const std::string& path, std::string& text);
