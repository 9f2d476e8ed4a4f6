/*
 * Drives one device voice on behalf of a parent sound. Create makes the voice through the
 * subclass's CreateBuffer and gives it the parent's default volume; the playing, volume, frequency
 * and position calls then act on m_pDSB, and each returns false while m_bCreated is clear, when
 * there may be no voice behind the pointer. Looping and the base sample rate come from the parent,
 * and the master volume from g_Sound, so the parent must outlive its playing voices. The 2D and 3D
 * classes share CreateVoice and differ in the flag they hand it.
 */
#include "Sound/SoundBuffer.h"

#include <algorithm>

#include "Core/Log.h"
#include "Sound/Sound.h"
#include "Sound/SoundSystem.h"
#include "Sound/VolumeCurve.h"

CSoundBuffer::CSoundBuffer() { Reset(); }
CSoundBuffer::~CSoundBuffer() { Release(); }

bool CSoundBuffer::Reset() {
    m_pDSB.reset();
    m_pParent = nullptr;
    m_fVolume = 1.0f;
    return CStdInterface::Reset();
}

bool CSoundBuffer::Release() {
    if (m_bCreated) {
        // Stop needs both the created flag and the device voice, so it runs before either is
        // cleared.
        Stop();
        m_pDSB.reset();
    }
    return CStdInterface::Reset();
}

// Works only while the parent's sound file holds its samples, that is between LoadData and
// FreeData in CSound::InitSound.
bool CSoundBuffer::CreateVoice(bool b3D) {
    const CSoundFile* pFile = m_pParent->m_pSoundFile;
    if (pFile == nullptr || !pFile->m_bReady) {
        return false;
    }
    plat::VoiceDesc desc;
    desc.format.channels = pFile->m_Format.m_u16Channels;
    desc.format.samplesPerSecond = pFile->m_Format.m_u32SamplesPerSec;
    desc.format.bitsPerSample = pFile->m_Format.m_u16BitsPerSample;
    desc.is3D = b3D;
    desc.frequencyControl = m_pParent->m_bFreqControl != 0;
    // The starting value stands when there is no device, so that case fails below like a refused
    // call. A format tag other than PCM becomes BadFormat without asking the device, and so gets
    // the detailed log line too.
    plat::AudioResult result = plat::AudioResult::DeviceError;
    if (pFile->m_Format.m_u16FormatTag != SOUND_FORMAT_PCM) {
        result = plat::AudioResult::BadFormat;
    } else if (plat::AudioDevice* pDevice = g_Sound.GetDS()) {
        result = pDevice->CreateVoice(desc, pFile->m_pSampleData, pFile->GetSampleDataSize(), m_pDSB);
    }
    if (result == plat::AudioResult::BadFormat) {
        // The loader that fails next names only its script and the sound's
        // class; this line says which file and why.
        g_Log.Write("CSoundBuffer::CreateBuffer: sound file <" + pFile->m_strFileName + "> of sound <" +
                    m_pParent->m_strName + "> cannot be played: " + DescribeSoundFormat(pFile->m_Format) +
                    "; sounds must be PCM of 8 or 16 bits with one or two channels, and one channel for a 3D sound");
    }
    if (result != plat::AudioResult::Ok) {
        LOG_FAILED_CALL("g_Sound.GetDS( )->CreateSoundBuffer( &dsbd, &(pDSB_temp), NULL )", result);
        m_pDSB.reset();
        return false;
    }
    return true;
}

bool CSoundBuffer::Create(CSound* pParent) {
    if (m_bCreated) {
        return false;
    }
    Reset();
    m_pParent = pParent;
    if (!CreateBuffer()) {
        return false;
    }
    // Set before SetVolume, which refuses a voice that is not created. When SetVolume fails,
    // Create returns false although the voice exists, so the caller has to Release it, as
    // InitSound does.
    m_bCreated = 1;
    m_bReady = 1;
    return SetVolume(m_pParent->m_fDefaultVolume);
}

bool CSoundBuffer::Play() {
    if (!m_bCreated) {
        return false;
    }
    const plat::AudioResult result = m_pDSB->Play(m_pParent->m_bLooping != 0);
    if (result != plat::AudioResult::Ok) {
        LOG_FAILED_CALL("m_pDSB->Play( 0, 0, m_pParent->m_bLooping )", result);
        return false;
    }
    return true;
}

bool CSoundBuffer::Stop() {
    if (!m_bCreated) {
        return false;
    }
    if (!IsPlaying()) {
        return true;
    }
    plat::AudioResult result = m_pDSB->Stop();
    if (result != plat::AudioResult::Ok) {
        LOG_FAILED_CALL("m_pDSB->Stop( )", result);
        return false;
    }
    // Rewinding is a separate device call: if it fails, the result is false but the voice has
    // already stopped.
    result = m_pDSB->Rewind();
    if (result != plat::AudioResult::Ok) {
        LOG_FAILED_CALL("m_pDSB->SetCurrentPosition( 0 )", result);
        return false;
    }
    return true;
}

bool CSoundBuffer::IsPlaying() {
    if (!m_bCreated) {
        return false;
    }
    bool bPlaying = false;
    const plat::AudioResult result = m_pDSB->GetPlaying(bPlaying);
    // A failed status query counts as not playing, so Stop then leaves the voice alone and returns
    // true.
    if (result != plat::AudioResult::Ok) {
        LOG_FAILED_CALL("m_pDSB->GetStatus( &u32Status )", result);
        return false;
    }
    return bPlaying;
}

bool CSoundBuffer::SetVolume(float fVolume) {
    if (!m_bCreated) {
        return false;
    }
    // Stored unclamped and before the device call, so it is kept even when that call fails. Only
    // the level sent is limited: a volume of 0.5 under a master volume of 0.2 gives 0.1, which
    // VolumeCurve turns into -2000.
    m_fVolume = fVolume;
    const int32_t s32DSVol = VolumeCurve(std::clamp(fVolume, 0.0f, 1.0f) * g_Sound.m_fMasterVolume);
    const plat::AudioResult result = m_pDSB->SetVolume(s32DSVol);
    if (result != plat::AudioResult::Ok) {
        LOG_FAILED_CALL("m_pDSB->SetVolume( s32DSVol )", result);
        return false;
    }
    return true;
}

bool CSoundBuffer::SetFrequency(float fRatio) {
    if (!m_bCreated) {
        return false;
    }
    // Kept in range before the conversion: a ratio that is not a number or
    // is negative would make the integer meaningless.
    double hz = static_cast<double>(fRatio) * m_pParent->m_Format.m_u32SamplesPerSec;
    // Written as a negated test because comparisons with a NaN are false, which sends a NaN to the
    // minimum. At 44100 samples per second, a ratio of 0.5 gives 22050 Hz, while a ratio of 10
    // gives 441000 and is cut to 200000.
    if (!(hz >= plat::kFrequencyMin)) {
        hz = plat::kFrequencyMin;
    } else if (hz > plat::kFrequencyMax) {
        hz = plat::kFrequencyMax;
    }
    const auto u32DSFreq = static_cast<uint32_t>(hz);
    const plat::AudioResult result = m_pDSB->SetFrequency(u32DSFreq);
    if (result != plat::AudioResult::Ok) {
        LOG_FAILED_CALL("m_pDSB->SetFrequency( u32DSFreq )", result);
        return false;
    }
    return true;
}

bool CSoundBuffer2D::CreateBuffer() { return CreateVoice(false); }

bool CSoundBuffer3D::CreateBuffer() { return CreateVoice(true); }

bool CSoundBuffer3D::SetPosition(const plat::Vec3& vPos) {
    if (!m_bCreated) {
        return false;
    }
    const plat::AudioResult result = m_pDSB->SetPosition(vPos.x, vPos.y, vPos.z);
    if (result != plat::AudioResult::Ok) {
        LOG_FAILED_CALL("m_pDS3DB8->SetPosition( pPos->x, pPos->y, pPos->z, DEFER_TYPE )", result);
        return false;
    }
    return true;
}
