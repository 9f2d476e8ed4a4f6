#pragma once
#include <cstdint>
#include <list>
#include <memory>

#include "Core/Asset.h"
#include "Core/StdInterface.h"
#include "Sound/SoundBuffer.h"
#include "Sound/SoundFile.h"

// A sound effect: a fixed set of voices filled once from one sound file and
// used in turn, the oldest first.
class CSound : public CStdInterface, public CAsset {
public:
    CSound();
    ~CSound() override;

    bool Reset() override;
    // Every voice; the sound file is another asset and is left alone.
    bool Release() override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    bool Verify() override;

    // The next voice, stopped and rewound if it was still playing; nothing
    // when the sound is not loaded. The caller sets it up and plays it.
    CSoundBuffer* GetBuffer();
    // Every voice takes its own volume again (after a master volume change).
    void UpdateVolume();

    std::list<std::unique_ptr<CSoundBuffer>> m_Buffers;
    SoundFormat m_Format;
    CSoundFile* m_pSoundFile;
    uint8_t m_bLooping;
    uint8_t m_bFreqControl;
    uint8_t m_u8NumBuffers;
    float m_fDefaultVolume;

protected:
    // The block steps and the voices, for both kinds of sound.
    template <class TBuffer>
    bool InitSound(CDataBuffer& buffer, const char* blockKeyword);
};

// Menus and the HUD.
class CSound2D : public CSound {
public:
    ASSET_TYPE_NAME(CSound2D)
    bool Init(CDataBuffer& buffer) override;
};

// Ships, weapons, projectiles, abilities and level objects.
class CSound3D : public CSound {
public:
    ASSET_TYPE_NAME(CSound3D)
    bool Init(CDataBuffer& buffer) override;
};
