#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/Asset.h"
#include "Core/StdInterface.h"
#include "Platform/GraphicsDevice.h"

// One frame of a flipbook: a rectangle of a texture shown for a time.
class C3DAnimFrame {
public:
    plat::Texture* m_pTexture = nullptr;
    float m_fMinU = 0.0f;
    float m_fMinV = 0.0f;
    float m_fMaxU = 1.0f;
    float m_fMaxV = 1.0f;
    float m_fTime = 0.0f;
};

// A flipbook: frames shown one after another on a unit quad facing -z.
class C3DAnimSequence : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(C3DAnimSequence)

    C3DAnimSequence();
    ~C3DAnimSequence() override = default;

    bool Reset() override;
    // "3DAnimSeq" block.
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    // A frame of the display animation's first texture; none without a
    // device.
    void AddFrame(const std::string& strAnimName);
    // The frame shown at the time; the frame count when past the end.
    size_t FrameAt(float t) const;
    // Draws the frame shown at the time with the world transform, vertex
    // format and states the caller set.
    void Render(float t, float fAlpha) const;

    // The sum of the frames' times.
    float m_fLength;
    std::vector<std::unique_ptr<C3DAnimFrame>> m_Frames;
    C3DAnimFrame* m_pCurrentFrame;
};
