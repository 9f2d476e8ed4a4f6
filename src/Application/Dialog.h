#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Core/Asset.h"
#include "Core/StdInterface.h"

struct DialogLine {
    int32_t m_s32Speaker = 0;  // a CHARACTER_KEYWORDS value: 1 to 15, 16 for none
    std::string m_strText;
};

// The lines spoken before or after a campaign stage, shown one a key press.
class CDialog : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CDialog)

    // Lines are counted in a byte, so a dialog holds at most this many.
    static constexpr size_t MAX_LINES = 255;

    bool Reset() override;
    bool Init(CDataBuffer& buffer) override;
    // A line: the speaker's keyword (exact), then the text.
    bool ParseKeywords(CDataBuffer& buffer) override;
    bool Verify() override;

    // The next line to show, or null when every line was shown.
    const DialogLine* GetNextLine();

    std::vector<DialogLine> m_Lines;
    uint8_t m_u8LineCounter = 0;
};
