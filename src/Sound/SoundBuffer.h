#pragma once
#include <memory>

#include "Core/StdInterface.h"
#include "Platform/Audio.h"
#include "Platform/Math.h"

class CSound;

// One voice of a sound: its own copy of the samples, played, stopped and
// placed on its own. Every failing audio call is logged and gives false.
class CSoundBuffer : public CStdInterface {
public:
    CSoundBuffer();
    ~CSoundBuffer() override;

    bool Reset() override;
    bool Release() override;
    // Makes the device voice from the parent's loaded sound file.
    virtual bool CreateBuffer() = 0;
    // The voice at the parent's default volume.
    virtual bool Create(CSound* pParent);

    bool Play();
    // Stops a playing voice and puts it back to its start; true when it was
    // not playing.
    bool Stop();
    bool IsPlaying();
    // Stored as given; played at the clamped volume times the master volume.
    bool SetVolume(float fVolume);
    // Playback rate = ratio x the sound's sample rate, kept to 100..200000 Hz.
    bool SetFrequency(float fRatio);

    std::unique_ptr<plat::AudioVoice> m_pDSB;
    CSound* m_pParent;
    float m_fVolume;

protected:
    bool CreateVoice(bool b3D);
};

class CSoundBuffer2D : public CSoundBuffer {
public:
    bool CreateBuffer() override;
};

// Made relative to the listener (head-relative), which never moves, so its
// positions are view-space positions.
class CSoundBuffer3D : public CSoundBuffer {
public:
    bool CreateBuffer() override;
    // In view space, relative to the listener.
    bool SetPosition(const plat::Vec3& vPos);
};
