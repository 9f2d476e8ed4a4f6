#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Core/AssetStore.h"
#include "Effects/Effect.h"

// An effect template of the name with nothing in it: it plays from its
// activation until the update after its stop.
inline void AddEmptyEffect(const std::string& name) {
    auto effect = std::make_unique<CEffect>();
    ASSERT_TRUE(effect->Compile("EffectSystem \"Fx\" 1 { }")) << effect->m_strStatus;
    effect->m_strName = name;
    effect->m_bCreated = effect->m_bReady = 1;
    g_Assets.Add(effect.release());
}
