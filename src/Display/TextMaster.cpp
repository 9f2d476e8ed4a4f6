#include "Display/TextMaster.h"

#include <cmath>

#include "Application/FatalError.h"
#include "Core/Config.h"
#include "Display/Display.h"
#include "Display/RenderStates.h"

CTextMaster g_TextMaster;

CTextMaster::CTextMaster() : m_u32NumRequests(0) { Release(); }

CTextMaster::~CTextMaster() { Release(); }

bool CTextMaster::Release() {
    ClearQueue();
    Clear(TEXT_CLEAR_STRINGS | TEXT_CLEAR_FONTS);
    CStdInterface::Reset();
    return true;
}

void CTextMaster::ClearQueue() {
    for (TextRequest& request : m_Requests) request = TextRequest{};
    m_u32NumRequests = 0;
}

bool CTextMaster::Create() {
    if (!g_Display.m_bReady) return false;
    // The fonts' vertex buffers live in the default pool. The display forgets
    // the steps when it is released; a second registration in one run of it
    // only repeats steps that are no-ops the second time.
    if (!m_bCreated) g_Display.AddDeviceObjectHandlers([this] { ReleaseFonts(); }, [this] { RestoreFonts(); });
    m_bCreated = 1;
    m_bReady = 1;
    return true;
}

CFont2D* CTextMaster::GetFont(const FontSpec& spec) {
    for (auto& pFont : m_FontList)
        if (pFont->Matches(spec)) return pFont.get();
    auto pFont = std::make_unique<CFont2D>();
    if (!pFont->Init(spec))
        FatalError("CTextMaster::TextOut Unable to intialize font \"%s\"", spec.m_strFaceName.c_str());
    m_FontList.push_back(std::move(pFont));
    return m_FontList.back().get();
}

CachedText* CTextMaster::FindOrBuild(CFont2D& font, const char* text) {
    if (auto found = m_CacheIndex.find(CacheKey{&font, text}); found != m_CacheIndex.end()) {
        // Most recently drawn last, so the front is what to drop first.
        m_StringCache.splice(m_StringCache.end(), m_StringCache, found->second);
        return &*found->second;
    }
    auto pVertices = font.BuildText(text);
    if (!pVertices) return nullptr;
    if (m_StringCache.size() >= TEXT_CACHE_LIMIT) EvictOne();
    m_StringCache.push_back(CachedText{text, &font, std::move(pVertices)});
    auto entry = std::prev(m_StringCache.end());
    m_CacheIndex.emplace(CacheKey{&font, entry->m_strText}, entry);
    return &*entry;
}

void CTextMaster::EvictOne() {
    for (auto it = m_StringCache.begin(); it != m_StringCache.end(); ++it) {
        bool bQueued = false;
        for (uint32_t i = 0; i < m_u32NumRequests && !bQueued; ++i) bQueued = m_Requests[i].m_pCachedText == &*it;
        if (bQueued) continue;
        m_CacheIndex.erase(CacheKey{it->m_pFont, it->m_strText});
        m_StringCache.erase(it);
        return;
    }
}

bool CTextMaster::TextOut(const char* text, float x, float y, uint32_t color, const FontSpec& spec,
                          uint32_t maxChars, bool bImmediate) {
    if (!m_bCreated || !m_bReady || !text) return false;
    // Whole pixels keep the glyph texels on pixel centres; halves go to even.
    if (x >= 0.0f) x = std::nearbyint(x);
    if (y >= 0.0f) y = std::nearbyint(y);

    CFont2D* pFont = GetFont(spec);
    CachedText* pCached = FindOrBuild(*pFont, text);
    if (!pCached) return false;

    if (bImmediate) {
        pFont->DrawText(*pCached->m_pVertices, color, x, y, maxChars, true);
        return true;
    }
    if (m_u32NumRequests >= TEXT_REQUEST_SLOTS) return false;
    m_Requests[m_u32NumRequests++] = TextRequest{pCached, color, x, y, maxChars};
    return true;
}

void CTextMaster::Flush() {
    ApplyStateBlockFont();
    // Each request in queue order pulls forward the later ones of its colour
    // and font, so the colour factor and texture change once per group.
    for (uint32_t i = 0; i < m_u32NumRequests; ++i) {
        const TextRequest first = m_Requests[i];
        if (!first.m_pCachedText) continue;
        CFont2D* pFont = first.m_pCachedText->m_pFont;
        pFont->DrawText(*first.m_pCachedText->m_pVertices, first.m_u32Color, first.m_fX, first.m_fY,
                        first.m_u32MaxChars, true);
        for (uint32_t j = i + 1; j < m_u32NumRequests; ++j) {
            TextRequest& later = m_Requests[j];
            if (!later.m_pCachedText || later.m_u32Color != first.m_u32Color ||
                later.m_pCachedText->m_pFont != pFont)
                continue;
            pFont->DrawText(*later.m_pCachedText->m_pVertices, later.m_u32Color, later.m_fX, later.m_fY,
                            later.m_u32MaxChars, false);
            later = TextRequest{};
        }
        m_Requests[i] = TextRequest{};
    }
    m_u32NumRequests = 0;
    if (g_bShowDebugInfo) Clear(TEXT_CLEAR_STRINGS | TEXT_CLEAR_FONTS);
}

void CTextMaster::Clear(uint32_t flags) {
    // Queued requests point into the cache, and the cache at the fonts.
    if (flags & (TEXT_CLEAR_STRINGS | TEXT_CLEAR_FONTS)) {
        ClearQueue();
        m_CacheIndex.clear();
        m_StringCache.clear();
    }
    if (flags & TEXT_CLEAR_FONTS) m_FontList.clear();
}

void CTextMaster::ReleaseFonts() {
    for (auto& pFont : m_FontList) pFont->Release();
}

void CTextMaster::RestoreFonts() {
    for (auto& pFont : m_FontList) pFont->Restore();
}
