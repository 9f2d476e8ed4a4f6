#pragma once
#include <filesystem>

// The extras' and specials' mono sounds: a rising charge when one starts
// and a falling one when it ends.
void GenerateAbilitySounds(const std::filesystem::path& soundsDir);
