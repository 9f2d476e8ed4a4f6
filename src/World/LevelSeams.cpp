/*
 * The lookups and the flare copy answer null and the other calls return at once, so a level gets
 * no sky box, flare or projectile template from here, and nothing it passes in is changed or
 * freed.
 */
#include "World/LevelSeams.h"

CSkyBox* FindSkyBoxForLevel(const std::string& /*name*/) { return nullptr; }

void RenderSkyForLevel(CSkyBox& /*skyBox*/, const std::list<CLensFlare*>& /*flares*/, const plat::Matrix& /*view*/,
                       const plat::Matrix& /*projection*/) {}

CLensFlare* CopyLensFlareForLevel(const std::string& /*name*/, CDataBuffer& /*script*/) { return nullptr; }

void RenderLensFlaresForLevel(const std::list<CLensFlare*>& /*flares*/) {}

void DeleteLensFlareForLevel(CLensFlare* /*pFlare*/) {}

CProjectile* FindFieldProjectileTemplate(const std::string& /*name*/) { return nullptr; }

void LaunchFieldProjectile(CLevel& /*level*/, CProjectile& /*projectileTemplate*/, const plat::Vec3& /*position*/,
                           const std::optional<plat::Quat>& /*spin*/) {}
