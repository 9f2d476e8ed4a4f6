#pragma once
#include <string>
#include <vector>

#include "Core/Asset.h"
#include "Core/StdInterface.h"
#include "Effects/ParticleSequence.h"
#include "Effects/ScriptLanguage.h"
#include "Platform/Math.h"

// A particle system: an asset whose sequences are compiled from a script of
// the particle language. The compiled asset is a template; effects play
// copies of it (a copy shares the event lists and has pools of its own).
class CParticleEmitter : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CParticleEmitter)

    CParticleEmitter();
    CParticleEmitter(const CParticleEmitter&) = default;
    CParticleEmitter& operator=(const CParticleEmitter&) = default;
    ~CParticleEmitter() override = default;

    // Name cleared, sequences gone, position zero, inactive.
    bool Reset() override;
    // "ParticleSystem" block; then the "Script" file is read and compiled.
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    bool Verify() override;

    // Compiles the script text into this emitter; false with the message as
    // status text (the emitter then has no sequences).
    bool Compile(const char* pszText);
    void ParseSystemBlock(TokenIter& cur, TokenIter end);
    void ParseSequenceBlock(TokenIter& cur, TokenIter end);

    void Activate() { m_bActive = true; }
    void Update(float dt);
    void Render();
    // Every particle dead and nothing counted as emitted.
    void KillParticles();
    // As KillParticles, and emitting again from the next update.
    void ResetParticles();
    // The texture looked up and the pool sized to NumParticles.
    void RestoreSequences();

    std::string m_strStatus;
    std::string m_strSystemName;
    std::string m_strScriptFile;
    Vec3Range m_PositionRange{};
    plat::Vec3 m_VecPosition{0.0f, 0.0f, 0.0f};
    std::vector<CParticleEventSequence> m_Sequences;
    // Set by the effect that owns a copy: particles follow the owner
    // (render matrix) or are only born where it is (spawn matrix).
    const plat::Matrix* m_pRenderMatrix = nullptr;
    const plat::Matrix* m_pSpawnMatrix = nullptr;
    bool m_bActive = false;

private:
    void ParseSequenceItem(CParticleEventSequence& sequence, TokenIter& cur, TokenIter end, bool& bSawEvent);
    void ParseEvent(CParticleEventSequence& sequence, TokenIter& cur, TokenIter end);
};
