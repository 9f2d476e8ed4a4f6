#pragma once
#include <list>
#include <optional>
#include <string>

#include "Platform/Math.h"

class CDataBuffer;
class CLensFlare;
class CLevel;
class CProjectile;
class CSkyBox;

// What a level reaches in subsystems that are not part of the game yet.
// Each call does nothing (or finds nothing) until its subsystem lands; the
// level already calls them where they belong.

// Sky box: the required asset a level script's "Sky_Box" names. Until sky
// boxes exist, none is found and the level has no sky.
CSkyBox* FindSkyBoxForLevel(const std::string& name);
// The sky box under its block with the view, then the lens-flare sources
// under theirs.
void RenderSkyForLevel(CSkyBox& skyBox, const std::list<CLensFlare*>& flares, const plat::Matrix& view,
                       const plat::Matrix& projection);

// Lens flares: a copy of the asset a "LensFlare" entry names, which reads
// its own keywords from the script and is fatal ("Incomplete Lens Flare
// Specified.") when the copy fails its check. Until lens flares exist,
// only the name is read and no flare is made.
CLensFlare* CopyLensFlareForLevel(const std::string& name, CDataBuffer& script);
// The flares themselves, after the scene, under the sun-flare block.
void RenderLensFlaresForLevel(const std::list<CLensFlare*>& flares);
void DeleteLensFlareForLevel(CLensFlare* pFlare);

// Field projectiles (mines and the like) of a "Generate ProjectileField":
// the required projectile asset, then one launched from the level's pool at
// each position, as ordnance that ignores other ordnance, with an optional
// turn per update. Until projectiles exist, no template is found and
// nothing is launched; the generator still draws every placement.
CProjectile* FindFieldProjectileTemplate(const std::string& name);
void LaunchFieldProjectile(CLevel& level, CProjectile& projectileTemplate, const plat::Vec3& position,
                           const std::optional<plat::Quat>& spin);
