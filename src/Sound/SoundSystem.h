#pragma once
#include <cstdint>
#include <memory>

#include "Core/StdInterface.h"
#include "Platform/Audio.h"

// The audio device, its listener and the master volume of every sound
// effect. The listener never moves: 3D voices are placed relative to it.
class CSoundSystem : public CStdInterface {
public:
    bool Reset() override;
    bool Release() override;

    bool Create(uint8_t bUse3D);
    bool CreateDevice();
    bool CreatePrimaryBuffer();

    // Clamped to 0..10 and applied at once; nothing to do without a listener.
    bool SetRolloffFactor(float fRolloff);
    bool SetDopplerFactor(float fDoppler);
    bool CommitDeferredSettings();
    // Clamped to 0..1; every voice of every 2D and 3D sound takes it at once.
    bool SetMasterVolume(float fVolume);

    plat::AudioDevice* GetDS() const { return m_pDS8.get(); }

    std::unique_ptr<plat::AudioDevice> m_pDS8;
    // The listener: the device itself while 3D is on, else none.
    plat::AudioDevice* m_pDS3DL8 = nullptr;
    float m_fMasterVolume = 0.0f;
    uint8_t m_bUse3D = 0;

private:
    using ListenerSetter = plat::AudioResult (plat::AudioDevice::*)(float);
    bool ApplyListenerFactor(float fFactor, ListenerSetter setter, const char* callText);
};

extern CSoundSystem g_Sound;
