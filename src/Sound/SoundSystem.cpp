/*
 * Opens the audio device, passes settings to its listener and spreads the master volume over the
 * sound effects. Create has to succeed before the setters do anything but return false. m_pDS8
 * owns the device, and m_pDS3DL8 is a second, non-owning pointer to it that is set while 3D is on,
 * so a null there means there is no listener to adjust. Voices read m_fMasterVolume from g_Sound
 * whenever their volume is set.
 */
#include "Sound/SoundSystem.h"

#include <algorithm>

#include "Core/AssetStore.h"
#include "Core/Log.h"
#include "Definitions/AssetTypes.h"
#include "Sound/Sound.h"

CSoundSystem g_Sound;

bool CSoundSystem::Reset() {
    m_pDS3DL8 = nullptr;
    m_pDS8.reset();
    m_fMasterVolume = 0.0f;
    m_bUse3D = 0;
    return CStdInterface::Reset();
}

bool CSoundSystem::Release() {
    if (m_bCreated) {
        Reset();
    }
    return CStdInterface::Reset();
}

bool CSoundSystem::Create(uint8_t bUse3D) {
    if (m_bCreated) {
        return false;
    }
    Reset();
    m_bUse3D = bUse3D;
    // The order matters: CreatePrimaryBuffer takes the listener from the device that CreateDevice
    // has just made.
    if (!CreateDevice() || !CreatePrimaryBuffer()) {
        Reset();
        return false;
    }
    m_fMasterVolume = 1.0f;
    // Set before SetRolloffFactor, which would otherwise be refused. Its result is not checked, so
    // a failed rolloff is logged but the sound system stays up.
    m_bCreated = 1;
    m_bReady = 1;
    SetRolloffFactor(SCRIPT_UNIT_SCALE);
    return true;
}

bool CSoundSystem::CreateDevice() {
    m_pDS8 = plat::CreateAudioDevice();
    if (!m_pDS8) {
        LOG_FAILED_CALL("DirectSoundCreate8(NULL, &pDS8_temp, NULL)", plat::AudioResult::DeviceError);
        return false;
    }
    return true;
}

// The device mixes in its own output format; what is left of the primary
// buffer is the listener, taken when 3D is on.
bool CSoundSystem::CreatePrimaryBuffer() {
    m_pDS3DL8 = m_bUse3D ? m_pDS8.get() : nullptr;
    return m_pDS8 != nullptr;
}

// The shared body of both factor setters: setter picks the device call and callText names it in
// the log. Having no listener counts as success. With the limit of 10, a factor of 12 is sent as
// 10 and -1 as 0.
bool CSoundSystem::ApplyListenerFactor(float fFactor, ListenerSetter setter, const char* callText) {
    if (!m_bCreated) {
        return false;
    }
    if (m_pDS3DL8 == nullptr) {
        return true;
    }
    const plat::AudioResult result = (m_pDS3DL8->*setter)(std::clamp(fFactor, 0.0f, plat::kListenerFactorMax));
    if (result != plat::AudioResult::Ok) {
        LOG_FAILED_CALL(callText, result);
        return false;
    }
    return true;
}

bool CSoundSystem::SetRolloffFactor(float fRolloff) {
    return ApplyListenerFactor(fRolloff, &plat::AudioDevice::SetRolloffFactor,
                               "m_pDS3DL8->SetRolloffFactor( f32Rolloff, DEFER_TYPE )");
}

bool CSoundSystem::SetDopplerFactor(float fDoppler) {
    return ApplyListenerFactor(fDoppler, &plat::AudioDevice::SetDopplerFactor,
                               "m_pDS3DL8->SetDopplerFactor( f32Doppler, DEFER_TYPE )");
}

bool CSoundSystem::CommitDeferredSettings() {
    if (!m_bCreated) {
        return false;
    }
    if (m_pDS3DL8 == nullptr) {
        return true;
    }
    const plat::AudioResult result = m_pDS3DL8->CommitDeferredSettings();
    if (result != plat::AudioResult::Ok) {
        LOG_FAILED_CALL("m_pDS3DL8->CommitDeferredSettings( )", result);
        return false;
    }
    return true;
}

namespace {

template <class TSound>
void UpdateVolumeOfAll() {
    if (const CAssetGroup* group = g_Assets.FindTypeGroup(TSound::TYPE_NAME)) {
        for (CAsset* asset : *group) {
            // The group is looked up by TSound's own type name, which is what justifies the
            // unchecked cast. CAsset is not the first base of CSound, so the cast may have to
            // adjust the address; a reinterpret_cast would not.
            static_cast<TSound*>(asset)->UpdateVolume();
        }
    }
}

}  // namespace

bool CSoundSystem::SetMasterVolume(float fVolume) {
    if (!m_bCreated) {
        return false;
    }
    // Stored before the updates below, because each voice reads it back while setting its volume.
    m_fMasterVolume = std::clamp(fVolume, 0.0f, 1.0f);
    UpdateVolumeOfAll<CSound2D>();
    UpdateVolumeOfAll<CSound3D>();
    return true;
}
