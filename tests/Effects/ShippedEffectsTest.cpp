// The shipped effects, started with the whole game headless from the game
// folder the build lays out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Application/Game.h"
#include "Application/MainWindow.h"
#include "Core/AssetStore.h"
#include "Core/Log.h"
#include "Core/Random.h"
#include "Effects/CompiledAsset.h"
#include "Effects/EffectPasses.h"
#include "Platform/Clock.h"
#include "Platform/Files.h"
#include "Platform/NullGraphics.h"
#include "Support/ShippedGameFixture.h"

namespace {

class ShippedEffectsTest : public ShippedGameTest {
protected:
    // The cast is unchecked; it holds because the game runs headless here, with the null device
    // behind the display.
    plat::NullGraphicsDevice& Device() { return static_cast<plat::NullGraphicsDevice&>(*g_Display.GetD3DDevice()); }
};

TEST_F(ShippedEffectsTest, ADestroyedAsteroidDrawsItsExplosionAndIsRemovedAfterItsEffectStop) {
    CLevelObject* pAsset = nullptr;
    g_Assets.GetAsset("AsteroidSmall", pAsset);
    // Works on a copy, so that the rock destroyed here is not the stored asset itself.
    CLevelObject rock(*pAsset);
    const plat::Vec3 position{0, 0, 40};
    rock.SetPosition(&position);
    rock.UpdateMatrix();
    rock.Spawn();
    rock.Destroy();
    ASSERT_TRUE(rock.m_EffectDestroy.IsActive());
    LookAlongZ();
    // A fixed step lets the update counts below stand for known times.
    g_Game.m_fFrameSeconds = 1.0f / 60.0f;

    // The flags gather over 12 updates, since points and sprites need not appear in the same
    // frame. A sprite is recognised as a strip of two triangles.
    bool bPoints = false, bSpriteStrip = false;
    for (int frame = 0; frame < 12; ++frame) {
        rock.Update();
        Device().StartRecording();
        DrawEffectPasses(rock.m_EffectDestroy);
        for (const plat::NullCall& call : Device().CallsOf(plat::NullCallKind::Draw)) {
            bPoints |= call.primitive == plat::PrimitiveType::PointList && call.vertexCount > 0;
            bSpriteStrip |= call.primitive == plat::PrimitiveType::TriangleStrip && call.primitiveCount == 2;
        }
    }
    EXPECT_TRUE(bPoints);
    EXPECT_TRUE(bSpriteStrip);

    // Counting starts after the 12 updates above, so a stop at 2.5 s is expected after 150 - 12 =
    // 138 more. The limit of 600 ends the loop if the rock is never removed.
    int frames = 0;
    while (!rock.m_bRemoved && frames < 600) {
        rock.Update();
        ++frames;
    }
    EXPECT_EQ(rock.m_bRemoved, 1);
    // The effect stops itself at 2.5 seconds, then the rock goes on the
    // next update.
    EXPECT_NEAR(frames, 2.5 * 60 - 12, 3);
}

// Every prefix of every shipped effect and particle script, and random
// bytes, compile or fail with a message: no crash, no hang.
TEST_F(ShippedEffectsTest, CutScriptsAndRandomBytesNeverCrash) {
    ScopedFatalErrorHook hook;  // a cut asset name is a missing asset
    // Each text goes through both compilers whatever its kind, in separate try blocks so that a
    // fatal error in the first does not skip the second.
    auto compileBoth = [](const std::string& text) {
        CParticleEmitter emitter;
        CEffect effect;
        try {
            emitter.Compile(text.c_str());
        } catch (const FatalErrorThrown&) {
        }
        try {
            effect.Compile(text.c_str());
            // An effect that compiles is also run for half a second, so a cut script is tried
            // beyond the compiler.
            effect.SetOwnerMatrix(nullptr);
            effect.Reset();
            effect.Activate();
            effect.Update(0.5f);
        } catch (const FatalErrorThrown&) {
        }
    };
    for (const char* folder : {"Scripts\\Particles\\", "Scripts\\Effects\\"}) {
        const std::vector<std::string> files = plat::ListFiles(folder);
        // Without files the loop below would pass with nothing compiled.
        ASSERT_FALSE(files.empty()) << folder;
        for (const std::string& file : files) {
            const std::string text = ReadScriptFile(std::string(folder) + file);
            ASSERT_FALSE(text.empty()) << file;
            // Lengths go up by three from the empty text: a 10-byte script is compiled at 0, 3, 6
            // and 9 bytes.
            for (size_t length = 0; length <= text.size(); length += 3) compileBoth(text.substr(0, length));
        }
    }
    const char alphabet[] = "{}(),=\"/ \n-.0123456789ParticleSystemEventSequenceRandomXYZRGBAfadesoatMeshSprite\x80\xff";
    // A fixed seed makes a failing text repeatable.
    g_RandomTable.Fill(7);
    for (int i = 0; i < 400; ++i) {
        std::string text;
        const int length = g_RandomTable.Next() % 200;
        // The minus one leaves out the array's closing null, which would end the text early once
        // it is passed as a C string.
        for (int k = 0; k < length; ++k) text += alphabet[g_RandomTable.Next() % (sizeof alphabet - 1)];
        compileBoth(text);
    }
}

}  // namespace
