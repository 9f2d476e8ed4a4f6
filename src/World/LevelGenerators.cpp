/*
 * Fills a level with randomly placed copies of template assets, as the level script asks. Each
 * generator reads its parameters in the fixed order the script gives them, then creates, draws and
 * places one copy at a time. The plane and the simple field share GenerateDumped, which also
 * appends every placement to the dump file; the complex field and the projectile field write no
 * records but may add spin. Layouts depend on the order of the random draws, so moving, adding or
 * dropping a draw changes everything generated after it from the same seed.
 */
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "Application/FatalError.h"
#include "Core/AssetStore.h"
#include "Core/Log.h"
#include "Core/Random.h"
#include "Definitions/AssetTypes.h"
#include "Platform/Files.h"
#include "World/Level.h"
#include "World/LevelObject.h"

namespace {

constexpr float TWO_PI = 6.2831855f;
constexpr float PI = std::numbers::pi_v<float>;
constexpr float RADIANS_TO_DEGREES = 57.29578f;
// Generated fields reach a little past the arena's edge.
constexpr float FIELD_REACH = 1.2f;
// A generated spin turns by up to pi/64 per second at 60 updates a second.
constexpr float MAX_GENERATED_SPIN = 0.049087387f;
constexpr float UPDATES_PER_SECOND = 60.0f;

// The dump file of one generator: open for appending from its first object
// to its last. A file that cannot be opened costs the records, not the level.
class DumpFile {
public:
    DumpFile() : m_pFile(plat::OpenForAppending(LEVEL_DUMP_FILE, &m_strFailure)) {
        if (!m_pFile)
            g_Log.Write(std::string("Unable to open ") + LEVEL_DUMP_FILE + " (" + m_strFailure +
                        "); its records are skipped");
    }
    // fclose must not be given null, which is what a failed opening leaves here.
    ~DumpFile() {
        if (m_pFile) std::fclose(m_pFile);
    }
    // A copy would close the same file a second time.
    DumpFile(const DumpFile&) = delete;
    DumpFile& operator=(const DumpFile&) = delete;

    // An entry that places this object as the generator did.
    void Write(const std::string& templateName, const plat::Vec3& axis, float fAngle, const plat::Vec3& position,
               float fScale) {
        if (!m_pFile) return;
        std::fprintf(m_pFile, "level_object: %s\n", templateName.c_str());
        std::fprintf(m_pFile, "\tname: \" \"\n");
        // The entry takes degrees while the generators work in radians: 1.5708 is written as about
        // 90. With %f all values keep six decimals, so a pasted entry matches the generated object
        // to that precision.
        std::fprintf(m_pFile, "\torientation: %f %f %f %f\n", double(axis.x), double(axis.y), double(axis.z),
                     double(fAngle * RADIANS_TO_DEGREES));
        std::fprintf(m_pFile, "\tpos: %f %f %f\n", double(position.x), double(position.y), double(position.z));
        std::fprintf(m_pFile, "\tscale: %f \n\n", double(fScale));
    }

private:
    // Has to stay declared before m_pFile: members are initialised in this order, and opening the
    // file writes its failure text into this string.
    std::string m_strFailure;
    std::FILE* m_pFile;
};

// Takes the next string of the script as the asset's name, so call it only once the count before
// it has been read.
const CLevelObject& FindTemplate(CDataBuffer& script) {
    CLevelObject* pTemplate = nullptr;
    g_Assets.GetAsset(script.GetString(), pTemplate);
    return *pTemplate;
}

// Separate statements fix the order of the draws as x, y, z. As arguments of one function call
// they could be evaluated in any order, and one seed could give different layouts.
plat::Vec3 RandomVector(float fMin, float fMax) {
    plat::Vec3 v;
    v.x = RandomFloat(fMin, fMax);
    v.y = RandomFloat(fMin, fMax);
    v.z = RandomFloat(fMin, fMax);
    return v;
}

// UpdateMatrix comes last so that the matrices take in the new position, orientation and scale
// together.
void Place(CLevelObject& object, const plat::Vec3& position, const plat::Vec3& axis, float fAngle, float fScale) {
    object.SetPosition(&position);
    object.SetOrientation(&axis, fAngle);
    object.SetScale(fScale);
    object.UpdateMatrix();
}

}  // namespace

// Points crowd towards the centre and the z axis, because distance and polar angle are drawn
// evenly rather than by volume: half of them fall within half the distance, which is only an
// eighth of the sphere. With d = 10, theta = pi/2 and phi = 0 the point is (10, 0, 0).
plat::Vec3 RandomPointInSphere(float fMaxDistance) {
    const float d = RandomFloat(0.0f, fMaxDistance);
    const float theta = RandomFloat(0.0f, PI);
    const float phi = RandomFloat(0.0f, TWO_PI);
    return {d * std::sin(theta) * std::cos(phi), d * std::sin(theta) * std::sin(phi), d * std::cos(theta)};
}

std::optional<plat::Quat> DrawGeneratedSpin() {
    if (RandomInt(0, 300) <= 150) return std::nullopt;
    const plat::Vec3 axis = RandomVector(-1.0f, 1.0f);
    // The drawn rate is per second, the quaternion per update: the largest, about 2.8 degrees a
    // second, becomes about 0.047 degrees an update.
    return plat::QuatRotationAxis(axis, RandomFloat(0.0f, MAX_GENERATED_SPIN) * (1.0f / UPDATES_PER_SECOND));
}

// The spin asks for one random value when there is none and five when there is, so the draws for
// later projectiles shift with it.
FieldProjectilePlacement DrawFieldProjectilePlacement(float fMin, float fMax) {
    FieldProjectilePlacement placement;
    placement.position = RandomVector(fMin, fMax);
    placement.spin = DrawGeneratedSpin();
    return placement;
}

// The limit itself is allowed: 10000 passes and 10001 is fatal. Zero passes too, and the generator
// then places nothing but still reads the rest of its parameters.
uint32_t CLevel::ReadGeneratedCount(CDataBuffer& script) {
    const std::string word = script.GetToken();
    // Read unsigned, so "-1" is a count past any limit rather than none.
    const uint32_t u32Count = script.GetInt();
    if (u32Count > LEVEL_MAX_GENERATED) {
        FatalError("Invalid level file in in %s: <%s>", m_strScriptPath.c_str(), word.c_str());
    }
    return u32Count;
}

void CLevel::RequireWord(CDataBuffer& script, const char* word) {
    if (script.NotKeyword(word)) {
        FatalError("Invalid level file in in %s: <%s>", m_strScriptPath.c_str(), script.GetToken());
    }
}

// The object list owns the copy from here on. Callers place it after Spawn, so their placement has
// the last word.
CLevelObject& CLevel::AddGeneratedCopy(const CLevelObject& templateObject) {
    CLevelObject& object = *m_LevelObjects.emplace_back(new CLevelObject(templateObject));
    object.Spawn();
    return object;
}

void CLevel::GenerateDumped(uint32_t u32Count, const CLevelObject& templateObject,
                            const std::function<GeneratedPlacement()>& drawPlacement) {
    // Leaves before the dump file is opened, so an empty generator neither creates the file nor
    // logs a failure.
    if (u32Count == 0) return;
    DumpFile dump;
    for (uint32_t i = 0; i < u32Count; ++i) {
        CLevelObject& object = AddGeneratedCopy(templateObject);
        // Drawn once and used twice, so the record holds the same values that placed the object.
        const GeneratedPlacement p = drawPlacement();
        Place(object, p.position, p.axis, p.fAngle, p.fScale);
        dump.Write(templateObject.m_strName, p.axis, p.fAngle, p.position, p.fScale);
    }
}

void CLevel::GeneratePlane(CDataBuffer& script) {
    const uint32_t u32Count = ReadGeneratedCount(script);
    const CLevelObject& templateObject = FindTemplate(script);
    RequireWord(script, "NormalVector");
    // The normal tilts nothing: the ring lies in the plane z = centre z.
    ReadVector(script);
    RequireWord(script, "CenterVector");
    const plat::Vec3 centre = ReadVector(script);
    RequireWord(script, "MinRadius");
    const float fMinRadius = script.GetFloat();
    RequireWord(script, "MaxRadius");
    const float fMaxRadius = script.GetFloat();
    GenerateDumped(u32Count, templateObject, [&] {
        // An even draw of the radius packs the ring more densely near its inner edge. With the
        // centre at (0, 0, 50), r = 100 and a = pi/2, the copy lands at (0, 100, 50).
        const float r = RandomFloat(fMinRadius, fMaxRadius);
        const float a = RandomFloat(0.0f, TWO_PI);
        GeneratedPlacement placement;
        placement.position = centre + plat::Vec3{r * std::cos(a), r * std::sin(a), 0.0f};
        placement.fAngle = RandomFloat(0.0f, TWO_PI);
        placement.axis = RandomPointInSphere(m_fRadius * FIELD_REACH);
        placement.fScale = RandomFloat(0.8f, 1.2f);
        return placement;
    });
}

void CLevel::GenerateField(CDataBuffer& script) {
    const uint32_t u32Count = ReadGeneratedCount(script);
    const CLevelObject& templateObject = FindTemplate(script);
    const float fMinScale = script.GetFloat();
    const float fMaxScale = script.GetFloat();
    GenerateDumped(u32Count, templateObject, [&] {
        GeneratedPlacement placement;
        // Uses the arena radius as it stands now, so the script must set it before this generator.
        // A radius of 1000 scatters copies up to 1200 from the origin; a radius of 0 puts them all
        // on it.
        placement.position = RandomPointInSphere(m_fRadius * FIELD_REACH);
        placement.fAngle = RandomFloat(0.0f, TWO_PI);
        placement.axis = RandomPointInSphere(m_fRadius * FIELD_REACH);
        placement.fScale = RandomFloat(fMinScale, fMaxScale);
        return placement;
    });
}

// Positions fill a cube, each coordinate drawn from fMinPos to fMaxPos as written in the script,
// without the unit scale the projectile field applies.
void CLevel::GenerateComplexField(CDataBuffer& script) {
    const uint32_t u32Count = ReadGeneratedCount(script);
    const CLevelObject& templateObject = FindTemplate(script);
    const float fMinScale = script.GetFloat();
    const float fMaxScale = script.GetFloat();
    const float fMinPos = script.GetFloat();
    const float fMaxPos = script.GetFloat();
    const float fMinVel = script.GetFloat();
    const float fMaxVel = script.GetFloat();

    for (uint32_t i = 0; i < u32Count; ++i) {
        CLevelObject& object = AddGeneratedCopy(templateObject);
        const plat::Vec3 position = RandomVector(fMinPos, fMaxPos);
        // Drawn in degrees' range, taken as radians: any turn will do.
        const float fAngle = RandomFloat(0.0f, 360.0f);
        // The position doubles as the axis, so each copy is turned about the line from the origin
        // through itself.
        Place(object, position, position, fAngle, RandomFloat(fMinScale, fMaxScale));
        if (const std::optional<plat::Quat> spin = DrawGeneratedSpin()) {
            // Quaternion and matrix hold the same turn and have to be set together.
            object.m_Physics.m_SpinQuat = *spin;
            object.m_Physics.m_SpinMatrix = plat::MatrixRotationQuaternion(*spin);
        }
        // Roughly nine copies in ten get a drawn velocity; the others keep the one they already
        // have.
        if (RandomInt(0, 300) > 25) object.m_Physics.m_VecVelocity = RandomVector(fMinVel, fMaxVel);
    }
}

void CLevel::GenerateProjectileField(CDataBuffer& script) {
    const uint32_t u32Count = ReadGeneratedCount(script);
    const std::string templateName = script.GetString();
    CProjectile* pTemplate = nullptr;
    g_Assets.GetAsset(templateName, pTemplate);
    script.GetFloat();  // two values the field has never used
    script.GetFloat();
    // The range is in script units and is scaled here, once, before any position is drawn.
    const float fMin = script.GetFloat() * SCRIPT_UNIT_SCALE;
    const float fMax = script.GetFloat() * SCRIPT_UNIT_SCALE;

    for (uint32_t i = 0; i < u32Count; ++i) {
        const FieldProjectilePlacement placement = DrawFieldProjectilePlacement(fMin, fMax);
        CProjectile* pProjectile = GetFreeProjectile(*pTemplate);
        // Launched with no owner and no ship slot, so the shot belongs to nobody in the match.
        pProjectile->Launch(plat::MatrixTranslation(placement.position.x, placement.position.y, placement.position.z),
                            nullptr, SHIP_NO_SLOT);
        // Ordnance that other ordnance passes through.
        pProjectile->m_u8CollisionKind = COLLIDE_ORDNANCE;
        pProjectile->m_u8CollidesWith = 0xF7;
        if (placement.spin) {
            pProjectile->m_Physics.m_SpinQuat = *placement.spin;
            pProjectile->m_Physics.m_SpinMatrix = plat::MatrixRotationQuaternion(*placement.spin);
        }
    }
}
