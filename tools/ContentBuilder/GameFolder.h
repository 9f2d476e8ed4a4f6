#pragma once
#include <filesystem>

// Copies the hand-written part of the content pack (the scripts) into the
// game folder. Each top-level folder of the pack is replaced whole, so a
// script removed from the pack does not linger; files the game itself
// writes beside them (config.ini, log.txt, saves, screenshots) are kept.
bool CopyContentTree(const std::filesystem::path& contentDir, const std::filesystem::path& gameDir);

// Empties a folder (creating it when missing) so a generator starts clean.
bool MakeEmptyFolder(const std::filesystem::path& dir);
