#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Application/ParticleBuffer.h"
#include "Core/Random.h"
#include "Display/ChaseCamera.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayAnimFixture.h"
#include "Display/RenderStates.h"
#include "Effects/ParticleEmitter.h"

// One frame of a 60 Hz display.
inline constexpr float FRAME = 1.0f / 60.0f;

// Particle and effect systems on the null device: the particle buffer made
// on it, a texture "Spark", a fixed random table and the camera at the
// origin looking along +z.
class EffectTest : public DisplayAssetTest {
public:
    // A particle script of one sequence with these items.
    static std::string OneSequence(const std::string& items) {
        return "ParticleSystem \"Test\" 1.0 { EventSequence \"Main\" { " + items + " } }";
    }

protected:
    EffectTest() {
        g_RandomTable.Fill(1234);
        WriteImage("spark.bmp", 4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
        Load<CDisplayAnim>("DisplayAnim Spark ImageFilename spark.bmp NumFrames 1");
        g_vbParticles = Device().CreateVertexBuffer(PARTICLE_VB_NUM * sizeof(VERTEX_PARTICLE), 0,
                                                    D3DFVF_PARTICLE, plat::Pool::Default);
        g_ChaseCamera.m_CameraMatrix = plat::MatrixIdentity();
        g_ChaseCamera.m_VecEye = {0.0f, 0.0f, 0.0f};
        // What the level's passes set before particles and sprites draw.
        Device().SetStreamSource(g_vbParticles.get(), sizeof(VERTEX_PARTICLE));
        Device().SetVertexFormat(D3DFVF_PARTICLE);
        // Every test here reads what was drawn.
        Device().StartRecording();
    }
    ~EffectTest() override { g_vbParticles.reset(); }

    // A compiled emitter; the test fails with the status text otherwise.
    CParticleEmitter Particles(const std::string& script) {
        CParticleEmitter emitter;
        EXPECT_TRUE(emitter.Compile(script.c_str())) << emitter.m_strStatus;
        return emitter;
    }

    // Registers a template under the name, as the start-up would.
    CParticleEmitter* AddParticleTemplate(const std::string& name, const std::string& script) {
        auto* pEmitter = new CParticleEmitter;
        EXPECT_TRUE(pEmitter->Compile(script.c_str())) << pEmitter->m_strStatus;
        pEmitter->m_strName = name;
        pEmitter->m_u32AssetType = 4;
        g_Assets.Add(pEmitter);
        return pEmitter;
    }

    void BeginSpritePass() { Device().SetVertexFormat(D3DFVF_XYZ_DIFFUSE_TEX1); }

    std::vector<plat::NullCall> Draws() { return Device().CallsOf(plat::NullCallKind::Draw); }
};

// One row of a table of scripts that must fail to compile, and the status
// each must leave.
struct MessageCase {
    const char* name;
    std::string script;
    std::string message;
};

inline std::string MessageCaseName(const ::testing::TestParamInfo<MessageCase>& info) { return info.param.name; }

// A fixture over one row of such a table, for either compiler.
template <class Fixture>
class CompileMessageTest : public Fixture, public ::testing::WithParamInterface<MessageCase> {
protected:
    // Compiles the row's script into a fresh asset, which must fail with the
    // row's message.
    template <class Compiled>
    Compiled FailedCompile() {
        Compiled compiled;
        EXPECT_FALSE(compiled.Compile(this->GetParam().script.c_str()));
        EXPECT_EQ(compiled.m_strStatus, this->GetParam().message);
        return compiled;
    }
};
