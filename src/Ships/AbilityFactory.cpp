/*
 * Maps ability names to classes through one constant table whose rows hold function pointers to
 * create a default object, copy a stored asset or copy a given object. The public functions look a
 * name up there and work through its row, so the concrete types are named just in the table.
 * Loading a script fills g_Assets, and that has to come before CopyExtraAsset and
 * CopySpecialAsset, which copy from the stored objects.
 */
#include "Ships/AbilityFactory.h"

#include <array>
#include <type_traits>

#include "Application/FatalError.h"
#include "Application/LoadAssetFile.h"
#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Ships/Extras.h"
#include "Ships/Specials.h"

namespace {

struct AbilityClass {
    const char* pszName;
    const char* pszTypeName;
    bool bSpecial;
    std::unique_ptr<CExtra> (*pfnCreate)();
    std::unique_ptr<CExtra> (*pfnCopyAsset)(const std::string& name);
    std::unique_ptr<CExtra> (*pfnCopy)(const CExtra& other);
};

// Captureless lambdas turn into plain function pointers, so the table can be built at compile
// time. bSpecial follows from the base class and needs no flag of its own.
template <class T>
constexpr AbilityClass Row(const char* pszName) {
    return {pszName, T::TYPE_NAME, std::is_base_of_v<CSpecial, T>, [] { return std::unique_ptr<CExtra>(new T); },
            [](const std::string& name) {
                T* pAsset = nullptr;
                g_Assets.GetAsset(name, pAsset);
                return std::unique_ptr<CExtra>(new T(*pAsset));
            },
            [](const CExtra& other) { return std::unique_ptr<CExtra>(new T(static_cast<const T&>(other))); }};
}

// A new ability needs a row here and a larger array count. Its name must match the script's
// spelling exactly, as FindClass compares case and spaces too.
constexpr std::array<AbilityClass, 21> ABILITY_CLASSES{{
    Row<CAfterburner>("Afterburner"),
    Row<CSensorJammer>("Sensor Jammer"),
    Row<CSpatialShift>("Spatial Shift"),
    Row<CShieldRelay>("Shield Relay"),
    Row<CInertialDamper>("Inertial Damper"),
    Row<CShadowPhase>("Shadow Phase"),
    Row<CRiptide>("Riptide"),
    Row<CChaosGate>("Chaos Gate"),
    Row<CDreadIllusion>("Dread Illusion"),
    Row<CNullField>("Null Field"),
    Row<CBlazingStar>("Blazing Star"),
    Row<CPurpleHaze>("Purple Haze"),
    Row<CPlasmaCloak>("Plasma Cloak"),
    Row<CWasted>("Wasted"),
    Row<CEcstasy>("Ecstasy"),
    Row<CBootyGet>("Booty Get"),
    Row<CPoliceBrutality>("Police Brutality"),
    Row<CLaserHammer>("Laser Hammer"),
    Row<CSteppinRazor>("Steppin' Razor"),
    Row<CDevilsRain>("Devil's Rain"),
    Row<CDefConOne>("Def Con One"),
}};

const AbilityClass* FindClass(std::string_view name) {
    for (const AbilityClass& row : ABILITY_CLASSES) {
        if (name == row.pszName) return &row;
    }
    return nullptr;
}

std::unique_ptr<CExtra> CopyAsset(std::string_view name, bool bSpecial) {
    const AbilityClass* pClass = FindClass(name);
    // A name of the other kind gives null just like an unknown one, so CopySpecialAsset never
    // hands out a plain extra.
    if (!pClass || pClass->bSpecial != bSpecial) return nullptr;
    return pClass->pfnCopyAsset(std::string(name));
}

}  // namespace

std::unique_ptr<CExtra> CopyExtraAsset(std::string_view name) { return CopyAsset(name, false); }

std::unique_ptr<CExtra> CopySpecialAsset(std::string_view name) { return CopyAsset(name, true); }

std::unique_ptr<CExtra> CloneAbility(const CExtra& ability) {
    const AbilityClass* pClass = FindClass(ability.m_strName);
    // Only an ability of the class its name names is copied as that class.
    if (!pClass || std::string_view(ability.GetTypeName()) != pClass->pszTypeName) return nullptr;
    // pfnCopy casts to the row's class without a check of its own; the type name comparison above
    // is what makes the cast valid.
    return pClass->pfnCopy(ability);
}

void LoadAbilityFile(const std::string& path, bool bSpecials) {
    CDataBuffer buffer;
    if (!buffer.Open(path, ASSET_SCRIPT_SEPARATORS)) FatalError("Unable to initialize data buffer");
    while (!buffer.IsEnd() && *buffer.GetToken() != '\0') {
        const std::string keyword = buffer.GetToken();
        if (!buffer.IsKeyword("Extra")) FatalError("Expected Extra in %s, found %s", path.c_str(), keyword.c_str());
        const std::string name = buffer.GetString();
        const AbilityClass* pClass = FindClass(name);
        if (!pClass || pClass->bSpecial != bSpecials) {
            FatalError("Unknown %s %s in %s", bSpecials ? "special" : "extra", name.c_str(), path.c_str());
        }
        std::unique_ptr<CExtra> pAbility = pClass->pfnCreate();
        // The keyword and the name have been read, but Init reads both again itself, so the buffer
        // goes back two tokens.
        buffer.StepBack();
        buffer.StepBack();
        if (!pAbility->Init(buffer)) {
            FatalError("Unable to intialize object from: %s of type %s", path.c_str(), pAbility->GetTypeName());
        }
        // release gives up ownership, so the object outlives this pass of the loop.
        g_Assets.Add(pAbility.release());
    }
    buffer.Release();
}

void LoadExtras() { LoadAbilityFile("Scripts\\Extras.txt", false); }

void LoadSpecials() { LoadAbilityFile("Scripts\\Specials.txt", true); }
