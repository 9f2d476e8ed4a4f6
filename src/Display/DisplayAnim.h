#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/Asset.h"
#include "Core/StdInterface.h"
#include "Platform/GraphicsDevice.h"

// One image from Graphics.zip cut into one texture per animation frame. The
// frames are stacked top to bottom: frame i is the rows i * frame height to
// (i + 1) * frame height of the full image width.
class CDisplayAnim : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CDisplayAnim)

    CDisplayAnim();
    ~CDisplayAnim() override;

    bool Reset() override;
    bool Release() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    bool Verify() override;

    // Reads the image and makes the frame textures.
    bool Init();
    // The texture of a frame; null for a frame the animation does not have.
    plat::Texture* GetTexture(uint32_t frame) const;

    // Texture sides for a frame under the device's texture rules; 0 when a
    // power-of-two side would have to exceed 2048.
    static void ComputeTextureSize(const plat::DeviceCaps& caps, uint32_t frameWidth, uint32_t frameHeight,
                                   uint16_t& texWidth, uint16_t& texHeight);

    std::vector<std::unique_ptr<plat::Texture>> m_pTextures;
    std::string m_strImageFilename;
    uint16_t m_u16NumFrames;
    uint16_t m_u16FrameHeight;
    uint16_t m_u16FrameWidth;
    uint16_t m_u16ImageWidth;
    uint16_t m_u16ImageHeight;
    uint16_t m_u16TexWidth;
    uint16_t m_u16TexHeight;
    uint8_t m_bColorKey;
};
