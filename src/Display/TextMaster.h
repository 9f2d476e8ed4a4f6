#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "Core/StdInterface.h"
#include "Display/Font2D.h"
#include "Display/FontSpec.h"

// One distinct text laid out in one font.
struct CachedText {
    std::string m_strText;
    CFont2D* m_pFont = nullptr;
    std::unique_ptr<TextVertexRecord> m_pVertices;
};

// A text queued for this frame's flush.
struct TextRequest {
    CachedText* m_pCachedText = nullptr;
    uint32_t m_u32Color = 0;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    uint32_t m_u32MaxChars = 0;
};

inline constexpr uint32_t TEXT_REQUEST_SLOTS = 100;
// Distinct (text, font) pairs kept between clears; past it the least recently
// drawn one is laid out again when next needed.
inline constexpr size_t TEXT_CACHE_LIMIT = 1024;
// A maximum that shows every character of a text.
inline constexpr uint32_t TEXT_ALL_CHARS = 0xFFFFFFFF;

inline constexpr uint32_t TEXT_CLEAR_STRINGS = 1;
inline constexpr uint32_t TEXT_CLEAR_FONTS = 2;

// Owns every font and the laid-out strings, and draws the frame's queued
// texts in one flush grouped by colour and font.
class CTextMaster : public CStdInterface {
public:
    CTextMaster();
    ~CTextMaster() override;
    CTextMaster(const CTextMaster&) = delete;
    CTextMaster& operator=(const CTextMaster&) = delete;

    bool Release() override;

    // False unless the display is ready. Hands the display the release and
    // rebuild of the fonts around device resets, so the text master must
    // outlive the display's use.
    bool Create();
    // The first font that matches the font request, made on first use.
    CFont2D* GetFont(const FontSpec& spec);
    // Queues the text (or draws it now with bImmediate) at (x, y) in
    // back-buffer pixels. False when the text master is not ready, the text
    // cannot be laid out, or the frame's queue is full.
    bool TextOut(const char* text, float x, float y, uint32_t color, const FontSpec& spec = g_DefaultFont,
                 uint32_t maxChars = TEXT_ALL_CHARS, bool bImmediate = false);
    void Flush();
    // TEXT_CLEAR_FONTS deletes every font, TEXT_CLEAR_STRINGS every laid-out
    // string; either drops the queued requests that used them.
    void Clear(uint32_t flags);
    // Around a device reset.
    void ReleaseFonts();
    void RestoreFonts();

    std::list<CachedText> m_StringCache;
    std::list<std::unique_ptr<CFont2D>> m_FontList;
    uint32_t m_u32NumRequests;
    TextRequest m_Requests[TEXT_REQUEST_SLOTS];

private:
    CachedText* FindOrBuild(CFont2D& font, const char* text);
    void EvictOne();
    void ClearQueue();

    using CacheKey = std::pair<const CFont2D*, std::string_view>;
    std::map<CacheKey, std::list<CachedText>::iterator> m_CacheIndex;
};

extern CTextMaster g_TextMaster;
