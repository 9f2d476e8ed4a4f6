#pragma once
#include <filesystem>

// Writes the HUD's images under HUD/ as 32-bit TGA with alpha: meter box,
// frames and bars, speed, status and combo boxes, the three warnings, the
// dialog icon, the pause message, portraits (generic and one per character,
// three blink frames each), the 13-frame digit strip, the six shield-ring
// parts, radar and blip, message-box and score-list backgrounds, weapon
// icons (gun, missile, bomb), the chat cursor, the lock-on cursor (locked,
// locking), the focus overlay's mini meters and the four ship tags. Frames are stacked top to
// bottom.
void GenerateHUDImages(const std::filesystem::path& graphicsDir);
