/*
 * Loads one image from the graphics pack and cuts it into animation frames, each in a texture of
 * its own. Init with a buffer parses the description, has Verify check it, and then calls the Init
 * without arguments, which decodes the image, picks a texture size the device accepts and copies
 * the frames. It needs g_Display's device, so a display mode must be set first. m_bCreated is set
 * only after all frames are loaded, and a failure leaves no textures behind.
 */
#include "Display/DisplayAnim.h"

#include <algorithm>
#include <cstring>

#include "Application/FatalError.h"
#include "Core/DataBuffer.h"
#include "Core/Log.h"
#include "Core/PackedFile.h"
#include "Display/Display.h"
#include "Platform/Image.h"

namespace {

constexpr uint32_t COLOR_KEY = 0xFFFF00FF;
constexpr uint32_t MAX_POW2_SIDE = 2048;

// Smallest power of two, from 2 upward, that holds the side: 1 gives 2, 100 gives 128, 128 stays
// 128. A side above 2048 gives 0.
uint16_t NextPow2(uint32_t side) {
    for (uint32_t p = 2; p <= MAX_POW2_SIDE; p *= 2) {
        if (p >= side) return uint16_t(p);
    }
    return 0;
}

}  // namespace

CDisplayAnim::CDisplayAnim() { Reset(); }

CDisplayAnim::~CDisplayAnim() { Release(); }

bool CDisplayAnim::Reset() {
    m_pTextures.clear();
    m_strImageFilename.clear();
    m_u16NumFrames = 0;
    m_u16FrameHeight = m_u16FrameWidth = 0;
    m_u16ImageWidth = m_u16ImageHeight = 0;
    m_u16TexWidth = m_u16TexHeight = 0;
    m_bColorKey = 0;
    return CStdInterface::Reset();
}

bool CDisplayAnim::Release() {
    // An object that is not created holds no textures, as the failure paths in Init clear them.
    if (m_bCreated) m_pTextures.clear();
    return CStdInterface::Reset();
}

bool CDisplayAnim::Init(CDataBuffer& buffer) {
    if (m_bCreated) return false;
    Reset();
    if (!buffer.IsKeyword("DisplayAnim")) return false;
    m_strName = buffer.GetString();
    // Keywords may come in whatever order, and a repeated one overwrites the earlier value. The
    // first word ParseKeywords does not know ends the description.
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    if (!Verify()) return false;
    if (!Init()) return false;
    m_bCreated = m_bReady = 1;
    return true;
}

bool CDisplayAnim::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("ImageFilename")) {
        m_strImageFilename = buffer.GetString();
    } else if (buffer.IsKeyword("NumFrames")) {
        m_u16NumFrames = buffer.GetWord();
    } else if (buffer.IsKeyword("ColorKey")) {
        m_bColorKey = buffer.ReadBool() ? 1 : 0;
    } else {
        return false;
    }
    return true;
}

// The frame count must not be 0 because Init divides the image height by it.
bool CDisplayAnim::Verify() { return !m_strImageFilename.empty() && m_u16NumFrames != 0; }

// Fits the texture to the device's limits. A frame of 100 by 60 becomes 128 by 64 with powers of
// two, 128 by 128 if it must be square as well, 100 by 100 if only square, and stays 100 by 60
// without limits.
void CDisplayAnim::ComputeTextureSize(const plat::DeviceCaps& caps, uint32_t frameWidth, uint32_t frameHeight,
                                      uint16_t& texWidth, uint16_t& texHeight) {
    if (caps.texturePow2) {
        texWidth = NextPow2(frameWidth);
        texHeight = NextPow2(frameHeight);
        if (caps.textureSquareOnly) texWidth = texHeight = std::max(texWidth, texHeight);
    } else if (caps.textureSquareOnly) {
        texWidth = texHeight = uint16_t(std::max(frameWidth, frameHeight));
    } else {
        texWidth = uint16_t(frameWidth);
        texHeight = uint16_t(frameHeight);
    }
}

bool CDisplayAnim::Init() {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (!pDevice) return false;
    if (g_GraphicsPack.GetFileSize(m_strImageFilename) == 0) {
        FatalError("CDisplayAnim::Init Error: Couldn't get file <%s> from packed file", m_strImageFilename.c_str());
    }
    const std::vector<uint8_t> file = g_GraphicsPack.GetFile(m_strImageFilename);

    plat::Image image;
    std::string error;
    if (!plat::DecodeImage(file.data(), file.size(), image, &error)) {
        g_Log.Write("CDisplayAnim::Init: <" + m_strImageFilename + "> " + error);
        LOG_FAILED_CALL("plat::DecodeImage(file.data(), file.size(), image, &error)", plat::LastFailure());
        return false;
    }
    m_u16ImageWidth = uint16_t(image.width);
    m_u16ImageHeight = uint16_t(image.height);
    m_u16FrameWidth = m_u16ImageWidth;
    // Frames are stacked from top to bottom at full image width. The division drops a remainder:
    // 130 rows for 4 frames give 32 each, and the last 2 rows are unused.
    m_u16FrameHeight = uint16_t(m_u16ImageHeight / m_u16NumFrames);
    if (m_u16FrameHeight == 0) {
        g_Log.Write("CDisplayAnim::Init: <" + m_strImageFilename + "> is " + std::to_string(m_u16ImageHeight) +
                    " rows high, too few for " + std::to_string(m_u16NumFrames) + " frames");
        return false;
    }
    ComputeTextureSize(pDevice->GetCaps(), m_u16FrameWidth, m_u16FrameHeight, m_u16TexWidth, m_u16TexHeight);
    // Applied to the whole image before the copying, so each frame's texture receives the keyed
    // pixels.
    if (m_bColorKey) plat::ApplyColorKey(image, COLOR_KEY);

    m_pTextures.resize(m_u16NumFrames);
    for (uint32_t frame = 0; frame < m_u16NumFrames; ++frame) {
        auto& texture = m_pTextures[frame];
        // Direct3D keeps managed textures across a device reset, so this class registers no
        // release and restore steps with the display.
        texture = pDevice->CreateTexture(m_u16TexWidth, m_u16TexHeight, plat::PixelFormat::A8R8G8B8,
                                         plat::Pool::Managed);
        if (!texture) {
            LOG_FAILED_CALL("pDevice->CreateTexture(m_u16TexWidth, m_u16TexHeight, A8R8G8B8, Managed)",
                            plat::LastFailure());
            m_pTextures.clear();
            return false;
        }
        plat::LockedRect locked;
        if (!texture->Lock(locked)) {
            LOG_FAILED_CALL("texture->Lock(locked)", plat::LastFailure());
            m_pTextures.clear();
            return false;
        }
        // Texels outside the frame are cleared: a mesh maps its coordinates
        // over the whole texture and must not show leftover memory.
        auto* rows = static_cast<uint8_t*>(locked.bits);
        // Cleared row by row, since the pitch can be larger than the 4 bytes per texel times the
        // width.
        for (uint32_t y = 0; y < m_u16TexHeight; ++y) std::memset(rows + size_t(y) * locked.pitch, 0, m_u16TexWidth * 4u);
        const uint32_t copyWidth = std::min<uint32_t>(m_u16FrameWidth, m_u16TexWidth);
        const uint32_t copyHeight = std::min<uint32_t>(m_u16FrameHeight, m_u16TexHeight);
        for (uint32_t y = 0; y < copyHeight; ++y) {
            // Frame 2 with a height of 32 starts at image row 64, so its row 5 is row 69.
            const uint32_t* source = &image.pixels[size_t(frame * m_u16FrameHeight + y) * image.width];
            std::memcpy(rows + size_t(y) * locked.pitch, source, copyWidth * 4u);
        }
        if (!texture->Unlock()) {
            // One failed frame discards those already made, so the animation is either complete or
            // empty.
            LOG_FAILED_CALL("texture->Unlock()", plat::LastFailure());
            m_pTextures.clear();
            return false;
        }
    }
    return true;
}

plat::Texture* CDisplayAnim::GetTexture(uint32_t frame) const {
    // A frame past the end, or an animation without textures, gives null. The texture still
    // belongs to the animation, so the pointer must not be used after Release.
    return frame < m_pTextures.size() ? m_pTextures[frame].get() : nullptr;
}
