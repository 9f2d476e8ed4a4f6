/*
 * Loads image strips through script blocks and checks the textures that come out, texel by texel,
 * on a null graphics device. The image is cut into frames of equal height, one texture each, whose
 * size follows the rules in the device caps. Color keying, row order, refused blocks and the point
 * where a block stops reading are covered too. The device, packs and asset store are globals run
 * by the shared fixture, so device rules must be chosen before anything is loaded.
 */
#include "Display/DisplayAnim.h"

#include "Display/DisplayAnimFixture.h"
#include "Support/FatalErrorHook.h"
#include "Support/ImageFiles.h"

namespace {

// Sizes are rounded up to a power of two where the device needs it, then both sides take the
// larger one if it wants squares: 100 x 30 becomes 128 x 32, then 128 x 128. A width of 0 is the
// sign that the frame does not fit.
TEST(DisplayAnimTextureSize, FollowsTheDeviceRules) {
    const plat::DeviceCaps free{false, false, 4096, 4096, 64}, pow2{true, false, 4096, 4096, 64},
        pow2Square{true, true, 4096, 4096, 64}, square{false, true, 4096, 4096, 64};
    struct Case {
        const char* what;
        plat::DeviceCaps caps;
        uint32_t w, h;
        uint16_t texW, texH;
    };
    const Case cases[] = {
        {"exact without rules", free, 100, 30, 100, 30},
        {"powers of two", pow2, 100, 30, 128, 32},
        {"a side of 1 still gets 2", pow2, 1, 1, 2, 2},
        {"a power of two stays", pow2, 64, 64, 64, 64},
        {"square powers of two", pow2Square, 100, 30, 128, 128},
        {"square only", square, 100, 30, 100, 100},
        {"square only, tall", square, 3, 200, 200, 200},
        {"wider than 2048 gets no width", pow2, 2049, 10, 0, 16},
        {"2048 is the largest", pow2, 2048, 2048, 2048, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 99 is not an expected size, so an output that is never written fails the check.
        uint16_t w = 99, h = 99;
        CDisplayAnim::ComputeTextureSize(c.caps, c.w, c.h, w, h);
        EXPECT_EQ(w, c.texW);
        EXPECT_EQ(h, c.texH);
    }
}

using DisplayAnimLoad = DisplayAssetTest;

// 3 x 7 pixels, every pixel its own colour; 3 frames of 2 rows leave the
// last row unused.
std::vector<uint32_t> NumberedPixels() {
    std::vector<uint32_t> pixels;
    // The largest factor, 20, gives channels of 200, 220 and 240, so nothing carries into the next
    // channel and the colours stay distinct.
    for (uint32_t i = 0; i < 21; ++i) pixels.push_back(0xFF000000u | (i * 0x0A0B0Cu));
    return pixels;
}

// Seven rows over three frames give 7 / 3 = 2 rows each. Frame 2 ends with pixel (2 * 2 + 1) * 3 +
// 2 = 17, which leaves pixels 18 to 20 unused.
TEST_F(DisplayAnimLoad, SplitsFramesTopToBottomAndClearsTheRestOfTheTexture) {
    WriteImage("strip.bmp", 3, 7, NumberedPixels());
    // This empties the asset store and replaces the device, so it has to come before Load; an
    // animation loaded earlier would be gone.
    UseCaps(plat::DeviceCaps{true, false, 4096, 4096, 64});
    CDisplayAnim* anim = Load<CDisplayAnim>("DisplayAnim Strip ImageFilename \"strip.bmp\" NumFrames 3");
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->m_u16ImageWidth, 3);
    EXPECT_EQ(anim->m_u16ImageHeight, 7);
    EXPECT_EQ(anim->m_u16FrameWidth, 3);
    EXPECT_EQ(anim->m_u16FrameHeight, 2);
    EXPECT_EQ(anim->m_u16TexWidth, 4);
    EXPECT_EQ(anim->m_u16TexHeight, 2);
    const std::vector<uint32_t> pixels = NumberedPixels();
    for (uint32_t frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const plat::Texture* texture = anim->GetTexture(frame);
        ASSERT_TRUE(texture);
        ASSERT_EQ(texture->Width(), 4u);
        for (uint32_t y = 0; y < 2; ++y) {
            for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(texture->TexelArgb(x, y), pixels[(frame * 2 + y) * 3 + x]);
            // Column 3 exists only because the width went from 3 to 4. It must be fully
            // transparent, not filled with leftover data.
            EXPECT_EQ(texture->TexelArgb(3, y), 0u);
        }
    }
    // Frame numbers past the end give a null texture, so callers can ask without knowing the frame
    // count.
    EXPECT_EQ(anim->GetTexture(3), nullptr);
    EXPECT_EQ(anim->GetTexture(60000), nullptr);
}

// The keyed texel becomes 0 as a whole, colour as well as alpha. Other colours pass unchanged, and
// with the key off magenta stays opaque.
TEST_F(DisplayAnimLoad, ColorKeyTurnsOpaqueMagentaTransparent) {
    WriteImage("key.bmp", 2, 1, {0xFFFF00FF, 0xFF123456});
    CDisplayAnim* keyed = Load<CDisplayAnim>("DisplayAnim Keyed ImageFilename key.bmp NumFrames 1 ColorKey True");
    CDisplayAnim* plain = Load<CDisplayAnim>("DisplayAnim Plain ImageFilename key.bmp NumFrames 1 ColorKey False");
    ASSERT_TRUE(keyed && plain);
    EXPECT_EQ(keyed->GetTexture(0)->TexelArgb(0, 0), 0u);
    EXPECT_EQ(keyed->GetTexture(0)->TexelArgb(1, 0), 0xFF123456u);
    EXPECT_EQ(plain->GetTexture(0)->TexelArgb(0, 0), 0xFFFF00FFu);
}

TEST_F(DisplayAnimLoad, BlocksThatCannotLoad) {
    // One pixel over the 2048 limit, so the computed texture width is 0 and the load must fail.
    WriteImage("wide.bmp", 2049, 1, std::vector<uint32_t>(2049, 0xFF00FF00));
    // Two rows cannot be shared by three frames: 2 / 3 leaves a frame height of 0.
    WriteImage("short.bmp", 4, 2, std::vector<uint32_t>(8, 0xFF00FF00));
    std::filesystem::create_directories(m_Dir.Path() / "Graphics");
    m_Dir.Write("Graphics/junk.bmp", "this is no image");
    UseCaps(plat::DeviceCaps{true, false, 4096, 4096, 64});
    struct Case {
        const char* what;
        const char* script;
    };
    const Case cases[] = {
        {"no frame count", "DisplayAnim A ImageFilename wide.bmp"},
        {"no image", "DisplayAnim A NumFrames 1"},
        {"wrong block keyword", "DisplayObject2D A ImageFilename wide.bmp NumFrames 1"},
        {"a frame wider than 2048 on a power-of-two device", "DisplayAnim A ImageFilename wide.bmp NumFrames 1"},
        {"more frames than rows", "DisplayAnim A ImageFilename short.bmp NumFrames 3"},
        {"not an image", "DisplayAnim A ImageFilename junk.bmp NumFrames 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load<CDisplayAnim>(c.script), nullptr);
    }
    // A file that is missing altogether is a fatal error, unlike the bad blocks above, which only
    // make Init return false.
    EXPECT_FATAL(Load<CDisplayAnim>("DisplayAnim A ImageFilename Nope.bmp NumFrames 1"),
                 "CDisplayAnim::Init Error: Couldn't get file <Nope.bmp> from packed file");
}

// Loose files that other programs wrote, in place of shipped ones: an 8-bit
// BMP stored top row first and a TGA whose rows run right to left reach
// the textures as drawn.
TEST_F(DisplayAnimLoad, ATopDownBmpAndARightOriginTgaInPlaceOfShippedImagesLoadAsDrawn) {
    // Six different colours, listed top row first and left to right, so a flip along either axis
    // shows. None is magenta, so the color key on the BMP changes nothing.
    const std::vector<uint32_t> drawn = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFFFFFF, 0xFF00FFFF};
    const image_files::Bytes bmp =
        image_files::Bmp{
            .width = 3, .height = 2, .bits = 8, .palette = drawn, .indices = {0, 1, 2, 3, 4, 5}, .topDown = true}
            .Build();
    const image_files::Bytes tga =
        image_files::Tga{.width = 3, .height = 2, .pixels = drawn, .rightToLeft = true}.Build();
    m_Dir.Write("Graphics/Menus/Logo.bmp", std::string(bmp.begin(), bmp.end()));
    m_Dir.Write("Graphics/HUD/TargetBox.tga", std::string(tga.begin(), tga.end()));
    const char* scripts[] = {
        "DisplayAnim MenuLogo ImageFilename \"Menus/Logo.bmp\" NumFrames 1 ColorKey True",
        "DisplayAnim HUDTargetBox ImageFilename \"HUD/TargetBox.tga\" NumFrames 1 ColorKey False",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        CDisplayAnim* anim = Load<CDisplayAnim>(script);
        const plat::Texture* texture = anim ? anim->GetTexture(0) : nullptr;
        if (!texture) {
            // Reports the failure and goes on, so the second format is still tried and the missing
            // texture is never read.
            ADD_FAILURE() << "the image was refused: no texture";
            continue;
        }
        for (uint32_t y = 0; y < 2; ++y) {
            for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(texture->TexelArgb(x, y), drawn[y * 3 + x]) << x << ", " << y;
        }
    }
}

TEST_F(DisplayAnimLoad, BlockEndsAtTheFirstUnknownToken) {
    WriteImage("one.bmp", 2, 2, std::vector<uint32_t>(4, 0xFF0000FF));
    m_Dir.Write("script.txt", "DisplayAnim A ImageFilename one.bmp NumFrames 1 Name B");
    CDataBuffer buffer;
    ASSERT_TRUE(buffer.Open("script.txt", ":,\t "));
    // Built by hand instead of through Load, because the test needs the buffer afterwards to see
    // which token comes next.
    CDisplayAnim anim;
    ASSERT_TRUE(anim.Init(buffer));
    // The asset keywords are not this block's: "Name" is left for the next.
    EXPECT_STREQ(buffer.GetToken(), "Name");
    EXPECT_EQ(anim.m_strName, "A");
    EXPECT_FALSE(anim.Init(buffer));  // already created
    // Release drops the textures, after which even frame 0 gives null.
    anim.Release();
    EXPECT_EQ(anim.GetTexture(0), nullptr);
}

}  // namespace
