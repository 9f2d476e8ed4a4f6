/*
 * Copies the game's scripts and graphics archive into the test's directory and loads the display
 * and HUD component scripts there, so that a test can build a HUD from a script altered in memory.
 * SetUp has to come first: LoadHUD reads the copied HUD script, and Find looks names up in the
 * shared asset store.
 */
#pragma once
#include <filesystem>

#include "Application/LoadAssetFile.h"
#include "Core/Log.h"
#include "HUD/HUD.h"
#include "HUD/HUDComponentScripts.h"
#include "HUDFixture.h"
#include "Sound/Sound.h"
#include "Support/FatalErrorHook.h"

// The shipped HUD components and their images, loaded on the null device.
class ShippedHUDTest : public HUDTest {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        fs::copy(fs::path(QUORVEX_GAME_DIR) / "Scripts", m_Dir.Path() / "Scripts", fs::copy_options::recursive);
        fs::copy_file(fs::path(QUORVEX_GAME_DIR) / "Graphics.zip", m_Dir.Path() / "Graphics.zip");
        g_GraphicsPack.Close();
        g_GraphicsPack.Open("Graphics.zip");
        g_Log.Open("log.txt");
        // Display objects point to their anims, so the anims load first, and the components come
        // last. A fatal error in any of the loads fails the set-up here.
        ASSERT_EQ(CatchFatalError([] {
                      LoadAssetFile<CDisplayAnim>("Scripts\\DisplayAnims.txt");
                      LoadAssetFile<CDisplayObject2D>("Scripts\\DisplayObject2Ds.txt");
                      LoadHUDComponentScripts();
                  }),
                  kNoFatalError);
    }
    void TearDown() override { g_Log.Release(); }

    // The shipped HUD script with one replacement; the lock-on sound stands
    // in for the sound assets, which need the sound system.
    CHUD* LoadHUD(const std::string& from = "", const std::string& to = "") {
        // A second LoadHUD in the same test must not add another asset of the same name.
        if (!m_bSoundAdded) {
            auto* sound = new CSound2D;
            sound->m_strName = "HUDLockOn";
            g_Assets.Add(sound);
            m_bSoundAdded = true;
        }
        std::string script = m_Dir.Read("Scripts/HUD.txt");
        if (!from.empty()) {
            // Only the first occurrence is replaced. Text that is not found fails the test, and
            // the script then loads unchanged.
            const size_t at = script.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) script.replace(at, from.size(), to);
        }
        return Load<CHUD>(script);
    }
    bool m_bSoundAdded = false;

    // A missing name records a failure and returns null, so callers still have to check the
    // pointer.
    template <class T>
    T* Find(const char* name) {
        T* component = nullptr;
        g_Assets.GetAsset(name, component, false);
        EXPECT_TRUE(component) << name;
        if (component) {
            component->m_bVisible = 1;
            component->Rescale();
        }
        return component;
    }
    static uint32_t Frames(const CDisplayObject2D* image) { return image ? image->m_ppAnims[0]->m_u16NumFrames : 0; }
};
