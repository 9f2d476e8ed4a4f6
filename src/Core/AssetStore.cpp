#include "Core/AssetStore.h"

#include <algorithm>

#include "Application/FatalError.h"
#include "Core/StringUtils.h"

CAssetStore g_Assets;

CAssetStore::CAssetStore() : m_pLastGroup(nullptr) { FreeAll(); }

CAssetStore::~CAssetStore() { FreeAll(); }

CAssetGroup* CAssetStore::FindGroup(const std::string& typeName) {
    if (m_pLastGroup && m_pLastGroup->m_strTypeName == typeName) return m_pLastGroup;
    for (CAssetGroup& group : m_Groups) {
        if (group.m_strTypeName == typeName) {
            m_pLastGroup = &group;
            return &group;
        }
    }
    return nullptr;
}

const CAssetGroup* CAssetStore::FindTypeGroup(const std::string& typeName) { return FindGroup(typeName); }

void CAssetStore::Add(CAsset* asset) {
    if (!asset) return;
    const std::string typeName = asset->GetTypeName();
    CAssetGroup* group = FindGroup(typeName);
    if (!group) {
        m_Groups.push_front(CAssetGroup{typeName, {}});
        group = &m_Groups.front();
    }
    // The store deletes what it holds, so holding one asset twice would
    // delete it twice.
    if (std::find(group->m_Assets.begin(), group->m_Assets.end(), asset) != group->m_Assets.end()) return;
    group->m_Assets.push_front(asset);
}

CAsset* CAssetStore::FindAsset(const char* typeName, const std::string& name, bool required) {
    const CAssetGroup* group = FindGroup(typeName);
    if (!group) {
        if (required) FatalError("No assets of type <%s> are currently stored", typeName);
        return nullptr;
    }
    for (CAsset* asset : *group) {
        if (EqualsNoCase(asset->m_strName, name)) return asset;
    }
    if (required) FatalError("Unable to find asset \"%s\" of type <%s>", name.c_str(), typeName);
    return nullptr;
}

void CAssetStore::ReleaseAssets(uint32_t mask) {
    // Each asset is judged by its own bits: assets of one class may belong
    // to different release groups.
    for (auto group = m_Groups.begin(); group != m_Groups.end();) {
        std::deque<CAsset*>& assets = group->m_Assets;
        for (auto it = assets.begin(); it != assets.end();) {
            if ((*it)->m_u32AssetType & mask) {
                delete *it;
                it = assets.erase(it);
            } else {
                ++it;
            }
        }
        // An emptied group goes, so no lookup ever meets a group without
        // assets.
        if (assets.empty()) {
            if (m_pLastGroup == &*group) m_pLastGroup = nullptr;
            group = m_Groups.erase(group);
        } else {
            ++group;
        }
    }
}

void CAssetStore::FreeAll() {
    m_pLastGroup = nullptr;
    // Taken out first, so an asset's destructor never sees half-freed groups.
    std::list<CAssetGroup> groups;
    groups.swap(m_Groups);
    for (CAssetGroup& group : groups) {
        for (CAsset* asset : group.m_Assets) delete asset;
    }
}
