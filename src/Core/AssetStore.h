#pragma once
#include <cstdint>
#include <deque>
#include <list>
#include <string>
#include <type_traits>

#include "Core/Asset.h"

// All stored assets of one exact class, newest first.
struct CAssetGroup {
    std::string m_strTypeName;
    std::deque<CAsset*> m_Assets;

    auto begin() const { return m_Assets.begin(); }
    auto end() const { return m_Assets.end(); }
};

// Owns every loaded asset for the whole run and finds them by class and
// name. It alone deletes assets.
class CAssetStore {
public:
    CAssetStore();
    ~CAssetStore();
    CAssetStore(const CAssetStore&) = delete;
    CAssetStore& operator=(const CAssetStore&) = delete;

    // Takes ownership; the asset goes to the front of its class's group.
    // Adding an asset that is already stored changes nothing.
    void Add(CAsset* asset);
    // The group of the class with this run-time type name, or nullptr. A
    // returned group always holds at least one asset.
    const CAssetGroup* FindTypeGroup(const std::string& typeName);

    // The asset of exact class T with this name (ASCII case ignored; of two
    // alike, the newer). When it is missing, a required lookup ends the
    // program and any other sets out to nullptr.
    template <class T>
    void GetAsset(const std::string& name, T*& out, bool required = true) {
        static_assert(std::is_same_v<decltype(&T::GetTypeName), const char* (T::*)() const>,
                      "the asset class must declare ASSET_TYPE_NAME itself");
        out = static_cast<T*>(FindAsset(T::TYPE_NAME, name, required));
    }

    // Deletes every asset whose asset-type bits share a bit with the mask.
    void ReleaseAssets(uint32_t mask);
    // Deletes every asset and group.
    void FreeAll();

private:
    CAsset* FindAsset(const char* typeName, const std::string& name, bool required);
    CAssetGroup* FindGroup(const std::string& typeName);

    // New groups go to the front. A list keeps the cached group's address.
    std::list<CAssetGroup> m_Groups;
    CAssetGroup* m_pLastGroup;
};

extern CAssetStore g_Assets;
