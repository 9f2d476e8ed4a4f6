/*
 * Builds a sound effect from a script block and lends out its voices in turn. Init goes through
 * InitSound, which reads the keywords, loads the sound file, fills the voices from it and frees
 * the file's data again, so the samples are held only while voices are made. GetBuffer then
 * rotates the voice list, and UpdateVolume has the voices work out their level anew. Both depend
 * on the ready flag that InitSound sets last.
 */
#include "Sound/Sound.h"

#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"

CSound::CSound() { Reset(); }
CSound::~CSound() { Release(); }

bool CSound::Reset() {
    m_strName.clear();
    m_u32AssetType = 0;
    m_Buffers.clear();
    m_Format = SoundFormat{};
    m_pSoundFile = nullptr;
    m_bLooping = 0;
    m_bFreqControl = 0;
    m_u8NumBuffers = 0;
    m_fDefaultVolume = 1.0f;
    return CStdInterface::Reset();
}

bool CSound::ParseKeywords(CDataBuffer& buffer) {
    if (CAsset::ParseKeywords(buffer)) {
        return true;
    }
    if (buffer.IsKeyword("SoundFile")) {
        g_Assets.GetAsset(buffer.GetString(), m_pSoundFile);
        return true;
    }
    if (buffer.IsKeyword("NumBuffers")) {
        m_u8NumBuffers = buffer.GetByte();
        return true;
    }
    if (buffer.IsKeyword("Looping")) {
        m_bLooping = buffer.ReadBool() ? 1 : 0;
        return true;
    }
    if (buffer.IsKeyword("FreqControl")) {
        m_bFreqControl = buffer.ReadBool() ? 1 : 0;
        return true;
    }
    if (buffer.IsKeyword("DefaultVolume")) {
        m_fDefaultVolume = buffer.GetFloat();
        return true;
    }
    return false;
}

// Refuses a sound with no sound file or with zero voices, so InitSound can use m_pSoundFile
// without a null check afterwards.
bool CSound::Verify() { return CAsset::Verify() && m_pSoundFile != nullptr && m_u8NumBuffers != 0; }

template <class TBuffer>
bool CSound::InitSound(CDataBuffer& buffer, const char* blockKeyword) {
    if (m_bCreated) {
        return false;
    }
    Reset();
    if (!buffer.IsKeyword(blockKeyword)) {
        return false;
    }
    m_strName = buffer.GetString();
    // Ends at the first keyword that neither this class nor CAsset takes.
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    if (!Verify() || !m_pSoundFile->LoadData()) {
        return false;
    }
    // Has to follow LoadData, which fills the file's format. The voices read the sample rate from
    // this copy in SetFrequency.
    m_Format = m_pSoundFile->m_Format;
    for (uint8_t i = 0; i < m_u8NumBuffers; ++i) {
        auto pBuffer = std::make_unique<TBuffer>();
        // One failing voice fails the whole sound. It is not in m_Buffers yet, so it is released
        // here, and Release then handles the ones made before it.
        if (!pBuffer->Create(this)) {
            pBuffer->Release();
            m_pSoundFile->FreeData();
            Release();
            return false;
        }
        m_Buffers.push_back(std::move(pBuffer));
    }
    m_pSoundFile->FreeData();
    m_bCreated = 1;
    m_bReady = 1;
    return true;
}

// The sound file is another asset, which this sound does not own and which
// the store may already have deleted at shutdown; its data was freed as soon
// as the voices were filled.
bool CSound::Release() {
    for (auto& pBuffer : m_Buffers) {
        pBuffer->Release();
    }
    m_Buffers.clear();
    return CStdInterface::Reset();
}

CSoundBuffer* CSound::GetBuffer() {
    if (!m_bReady || m_Buffers.empty()) {
        return nullptr;
    }
    CSoundBuffer* pBuffer = m_Buffers.front().get();
    if (pBuffer->IsPlaying()) {
        pBuffer->Stop();
    }
    // Moves the voice just taken to the back: with voices A, B and C, the fourth call gives A
    // again, cut off if it still plays. Splicing relinks the list node, so pBuffer stays valid.
    m_Buffers.splice(m_Buffers.end(), m_Buffers, m_Buffers.begin());
    return pBuffer;
}

void CSound::UpdateVolume() {
    if (!m_bReady) {
        return;
    }
    for (auto& pBuffer : m_Buffers) {
        // Passing a voice its own stored volume does not compound, because SetVolume stores the
        // value before the master volume is multiplied in.
        pBuffer->SetVolume(pBuffer->m_fVolume);
    }
}

bool CSound2D::Init(CDataBuffer& buffer) { return InitSound<CSoundBuffer2D>(buffer, "Sound2D"); }
bool CSound3D::Init(CDataBuffer& buffer) { return InitSound<CSoundBuffer3D>(buffer, "Sound3D"); }
