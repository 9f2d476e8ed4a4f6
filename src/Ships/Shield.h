#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "Core/Asset.h"
#include "Core/StdInterface.h"
#include "Definitions/Combat.h"
#include "Platform/Math.h"
#include "World/CollidableObject.h"

class CDisplayMesh;
class CShip;
namespace plat {
class Texture;
}

inline constexpr uint32_t SHIELD_FACES = 6;
// A hit lights the shield up for this long; it recharges only once the
// light is out.
inline constexpr float SHIELD_HIT_FLASH_SECONDS = 1.0f;

// The texture the level puts on stage 1 before it draws the shields: the
// "Full" texture of the shield loaded last.
extern plat::Texture* g_pShieldTexture;

// The energy bubble around a ship and, in the collision pass, the ship's
// only collidable: it absorbs shield damage, applies the ship's defensive
// states, passes hull damage on to the ship, deals contact damage to what
// bumps into it and draws itself tinted by the ship's state.
class CShield : public CCollidableObject, public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CShield)

    CShield();
    // Every field; the copy's contacts know it holds them, and its matrices
    // are its own until the ship points them at itself.
    CShield(const CShield& other);
    CShield& operator=(const CShield& other);
    // The shield whose "Full" texture the level draws with lets go of it,
    // so no later level draws with a texture freed with its asset.
    ~CShield() override;

    bool Reset() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    // The asset's check and a mesh.
    bool Verify() override;

    bool CheckCollision(CCollidableObject& other) override;
    bool TakeDamage(DamageInfo& info) override;
    bool Collide(CCollidableObject& other) override;
    // What a touch costs the shield struck, for the speeds of the two
    // that meet.
    static float ContactDamage(float fSpeedA, float fSpeedB) {
        return std::fabs(fSpeedA - fSpeedB) * COLLISION_SPEED_FACTORS[MASS_TYPE_MEDIUM];
    }
    bool IsActive() override { return true; }
    const plat::Vec3* GetCollisionData() override { return &m_VecPosition; }

    // Follows the ship: its final matrix, its speed and its scale.
    void AttachTo(CShip& ship);
    void SetEnergy(float fEnergy);
    // Once per frame from the ship's update.
    void Update();
    void Render();

    // The colour as the device's ARGB texture factor.
    uint32_t GetColorArgb() const;

    plat::Vec3 m_VecPosition;
    float m_fEnergy;
    float m_fMaxEnergy;
    float m_fRecharge;  // per second
    float m_fCoefs[SHIELD_FACES];
    float m_fSizeX, m_fSizeY, m_fSizeZ;
    plat::Texture* m_pFullTexture;
    float m_fHitFlash;
    float m_fRed, m_fGreen, m_fBlue, m_fAlpha;
    CDisplayMesh* m_pMesh;
    const plat::Matrix* m_pShipMatrix;
    plat::Matrix m_WorldMatrix;
    CShip* m_pOwner;

    // The ship's final matrix stretched by the sizes; its velocity. Also
    // for a ship moved after its update.
    void FollowShip();

private:
    void UpdateColor();
};
