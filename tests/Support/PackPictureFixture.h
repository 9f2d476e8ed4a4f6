#pragma once
#include <filesystem>

#include "Application/LoadAssetFile.h"
#include "Application/ParticleBuffer.h"
#include "Display/GeneratedContentPicture.h"
#include "Display/LaserStraightBeam.h"
#include "Effects/AnimSequence.h"
#include "Effects/Effect.h"
#include "Effects/ParticleEmitter.h"

// The generated pictures with the pack's lasers, particle systems and
// effects loaded as well, and the particle buffer they draw through. The
// scripts are copied into the game folder, since the particle and effect
// scripts name the files they read by paths below it.
class PackPictureTest : public GeneratedContentPicture {
protected:
    void SetUp() override {
        GeneratedContentPicture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const std::filesystem::path content =
            (std::filesystem::path(__FILE__).parent_path() / "../../content/Scripts").lexically_normal();
        std::filesystem::copy(content, m_Dir.Path() / "Scripts", std::filesystem::copy_options::recursive);
        ASSERT_TRUE(CreateParticleVertexBuffer());
        LoadAssetFile<C3DAnimSequence>("Scripts/3DAnimSeqs.txt");
        LoadAssetFile<CLaserStraightBeam>("Scripts/lasers.txt");
        LoadAssetFile<CParticleEmitter>("Scripts/ParticleSytems.txt");
        LoadAssetFile<CEffect>("Scripts/EffectSystems.txt");
    }
    void TearDown() override {
        ReleaseParticleVertexBuffer();
        GeneratedContentPicture::TearDown();
    }
};
