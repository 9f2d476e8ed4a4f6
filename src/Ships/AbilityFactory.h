#pragma once
#include <memory>
#include <string>
#include <string_view>

class CExtra;

// The one place that turns an ability's class name into an object: the
// eleven extra names and the ten special names, compared exactly.

// A copy of the loaded asset of the name when it is an extra (or, for the
// second, a special); null for any other name.
std::unique_ptr<CExtra> CopyExtraAsset(std::string_view name);
std::unique_ptr<CExtra> CopySpecialAsset(std::string_view name);
// A copy of the same class as the ability, chosen by its asset name; null
// when the name is no ability class.
std::unique_ptr<CExtra> CloneAbility(const CExtra& ability);

// Every block of "Scripts\Extras.txt" / "Scripts\Specials.txt" into the
// asset store; a stray token, a name outside the file's list or a block
// that fails to load is fatal.
void LoadExtras();
void LoadSpecials();
// The same for any path, extras or specials.
void LoadAbilityFile(const std::string& path, bool bSpecials);
