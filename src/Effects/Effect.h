#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/Asset.h"
#include "Core/StdInterface.h"
#include "Display/DisplayObject3D.h"
#include "Effects/EffectEvents.h"
#include "Effects/EffectLaserBeam.h"
#include "Effects/ParticleEmitter.h"
#include "Effects/ScriptLanguage.h"
#include "Effects/Sprite3D.h"
#include "Platform/Math.h"

// One mesh part of an effect: a display object whose scale, alpha, colour
// and offset the effect's events set and fade.
struct EffectMesh {
    // Whether the part can be coloured, moved and drawn: it has a mesh with
    // materials.
    bool HasMaterials() const;

    bool m_bColorFade = false;
    bool m_bZWrite = false;
    CDisplayObject3D m_DisplayObject;
    float m_fSizeRate = 0.0f;
    float m_fAlphaRate = 0.0f;
    float m_fAlpha = 1.0f;
    plat::Vec3 m_VecVelocity{0.0f, 0.0f, 0.0f};
    plat::ColorValue m_ColorRate{0.0f, 0.0f, 0.0f, 0.0f};
};

// How an effect's particle emitter follows its owner.
enum EffectFollowMode : int32_t {
    EFFECT_FOLLOW_NONE = 0,         // never drawn
    EFFECT_FOLLOW_JUST_EMITTER = 1,  // born where the owner is, then on their own
    EFFECT_FOLLOW_FOLLOW = 2,        // living in the owner's space
};

// A timed bundle of particle emitters, sprites, meshes and laser beams,
// compiled from an effect script. The compiled asset is a template: owners
// assign it to effects of their own, give them their world matrix with
// SetOwnerMatrix, and then Reset, Activate, Stop, Update and draw them.
class CEffect : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CEffect)

    using EventList = std::vector<std::unique_ptr<CEffectEvent>>;

    CEffect();
    // A copy to play: parts of its own; the event list and the follow modes
    // shared with the template. The asset name stays the copy's own.
    CEffect(const CEffect& other);
    CEffect& operator=(const CEffect& other);
    ~CEffect() override = default;

    // "EffectSystem" block; then the "Script" file is read and compiled.
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    bool Verify() override;

    bool Compile(const char* pszText);
    void ParseSystemBlock(TokenIter& cur, TokenIter end);
    void ParseSequenceBlock(TokenIter& cur, TokenIter end);
    static std::unique_ptr<CEffectEvent> CreateEvent(ScriptTokenKind objectKind, ScriptTokenKind operationKind);

    // Runs from where the clock stands; every emitter emits again.
    void Activate();
    // Rewound and switched off, the parts in their initial state.
    bool Reset() override;
    // Emission stops and meshes vanish; the effect resets itself once its
    // last particle has died.
    void Stop();
    void Update(float dt);
    // The owner's world matrix, kept: emitters, sprites, meshes and lasers
    // follow it as their follow modes say.
    void SetOwnerMatrix(const plat::Matrix* pMatrix);
    const plat::Matrix* GetOwnerMatrix() const { return m_pOwnerMatrix; }
    bool IsActive() const { return m_bActive; }

    void RenderMeshes();
    void RenderZWriteMeshes();
    void RenderSpritesAndLasers();
    void RenderLasers();

    // Applies every due event, each at most once a call.
    void ProcessEvents();
    void LinkFadeEvents();
    void RandomizeEventTimes();

    std::string m_strStatus;
    std::string m_strSystemName;
    std::string m_strScriptFile;
    int32_t m_s32ParticleNum = 0;
    int32_t m_s32SpriteNum = 0;
    int32_t m_s32MeshNum = 0;
    int32_t m_s32LaserNum = 0;
    std::vector<CParticleEmitter> m_Emitters;
    std::vector<C3DSprite> m_Sprites;
    std::vector<EffectMesh> m_Meshes;
    std::vector<EffectLaserBeam> m_Lasers;
    std::shared_ptr<std::vector<int32_t>> m_pFollowModes;
    std::shared_ptr<EventList> m_pEvents;

    bool m_bActive = false;
    bool m_bStopping = false;
    float m_f32Clock = 0.0f;
    size_t m_EventCursor = 0;
    // Set while Reset applies the first tenth of a second, when an Effect
    // Stop must not reset again.
    bool m_bResetting = false;

private:
    void CopyFrom(const CEffect& other);
    void ParsePartSetting(TokenIter& cur, TokenIter end);
    void ParseMeshSetting(EffectMesh& mesh, TokenIter& cur, TokenIter end);
    void ParseSpriteSetting(C3DSprite& sprite, TokenIter& cur, TokenIter end);
    void ParseParticleSetting(size_t index, TokenIter& cur, TokenIter end);
    void ParseLaserSetting(EffectLaserBeam& laser, TokenIter& cur, TokenIter end);
    void ParseCount(TokenIter& cur, TokenIter end);
    void ParseEvent(const TimeSpec& spec, TokenIter& cur, TokenIter end);
    void CheckEventObjects() const;
    void UpdateMesh(EffectMesh& mesh, float dt);
    void RenderMeshParts(bool bZWrite);

    const plat::Matrix* m_pOwnerMatrix = nullptr;
};

// The emitters of an active effect that the owners' passes draw: those
// living in the owner's space, and those only born where the owner is.
void RenderFollowEmitters(CEffect& effect);
void RenderJustEmitters(CEffect& effect);

// What an owner's script keyword does with an effect name: the effect becomes
// a copy of the named template (a missing one is fatal).
void CopyEffectAsset(const std::string& name, CEffect& effect);
// A compiled template was copied in.
inline bool IsEffectLoaded(const CEffect& effect) { return effect.m_bCreated != 0; }
