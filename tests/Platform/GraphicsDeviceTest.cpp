// The device rules every backend shares, on the null device.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Platform/Bmp.h"
#include "Platform/Failure.h"
#include "Platform/Image.h"
#include "Platform/NullGraphics.h"
#include "Platform/Sprite.h"
#include "Platform/Window.h"
#include "Support/TempDir.h"

using namespace plat;

namespace {

// Runs the device rules on a null device that draws nothing on a display but checks its calls,
// keeps its states and can record its draws. The fixture builds a fresh 32 x 16 windowed device
// for each of its tests, which then make resources from it, issue good and bad calls, and compare
// results, recorded draws or states with what the rules allow. Failures are brought about either
// by bad arguments or by switching on a failure through the device's live settings. The plain
// tests need no device: they check vertex layout arithmetic, BMP files and the list of display
// modes.
class NullDevice : public ::testing::Test {
protected:
    // A fatal failure in here keeps the test body from running, so the tests use m_device without
    // checking it again.
    void SetUp() override {
        PresentParams p;
        p.backBufferWidth = 32;
        p.backBufferHeight = 16;
        p.backBufferFormat = PixelFormat::X8R8G8B8;
        p.windowed = true;
        auto device = m_system.CreateDevice(DeviceType::Hardware, m_window, p);
        ASSERT_TRUE(device);
        // The system hands out the general device type; the downcast gives the tests the null
        // device's extras, such as Settings, StartRecording and CallsOf. It holds only because the
        // device came from a NullGraphicsSystem.
        m_device.reset(static_cast<NullGraphicsDevice*>(device.release()));
        // Kept so that the reset tests can change one field and compare against the size the
        // device started with.
        m_params = p;
    }
    // Members are destroyed in reverse order, so the device goes before the window and the system
    // it was made from. Keep m_device declared after both.
    NullGraphicsSystem m_system{NullGraphicsSettings::Defaults()};
    ScriptedWindow m_window;
    std::unique_ptr<NullGraphicsDevice> m_device;
    PresentParams m_params;
};

TEST(VertexFormats, StrideAndCounts) {
    struct Case {
        VertexFormat format;
        uint32_t stride;
    };
    // Each stride is a sum of field sizes: position 12, position with rhw 16, normal 12, point
    // size, diffuse and specular 4 each, and 8 for each texture coordinate pair. The sixth case is
    // 12 + 12 + 4 + 4 + 2 * 8 = 48. A format without exactly one kind of position gives 0.
    const Case cases[] = {
        {FVF_POSITION | FVF_DIFFUSE | FVF_TEX1, 24},
        {FVF_POSITION | FVF_POINT_SIZE | FVF_DIFFUSE, 20},
        {FVF_POSITION_RHW | FVF_DIFFUSE | FVF_TEX1, 28},
        {FVF_POSITION_RHW | FVF_DIFFUSE, 20},
        {FVF_POSITION | FVF_NORMAL | FVF_TEX1, 32},
        {FVF_POSITION | FVF_NORMAL | FVF_DIFFUSE | FVF_SPECULAR | FVF_TEX2, 48},
        {FVF_DIFFUSE, 0},                           // no position
        {FVF_POSITION | FVF_POSITION_RHW, 0},       // both
    };
    for (const Case& c : cases) EXPECT_EQ(VertexStride(c.format), c.stride) << std::hex << c.format;
    // Lists use whole groups of vertices, while strips and fans share them: five triangles take 15
    // vertices as a list but 5 + 2 = 7 as a strip or fan, and five joined lines take 5 + 1.
    const std::tuple<PrimitiveType, uint32_t, uint32_t> prims[] = {
        {PrimitiveType::PointList, 5, 5},     {PrimitiveType::LineList, 5, 10},
        {PrimitiveType::LineStrip, 5, 6},     {PrimitiveType::TriangleList, 5, 15},
        {PrimitiveType::TriangleStrip, 5, 7}, {PrimitiveType::TriangleFan, 5, 7},
    };
    for (auto [type, n, vertices] : prims) EXPECT_EQ(PrimitiveVertexCount(type, n), vertices) << int(type);
}

TEST_F(NullDevice, BufferLocksStayInsideTheBuffer) {
    auto vb = m_device->CreateVertexBuffer(100, 0, 0, Pool::Managed);
    ASSERT_TRUE(vb);
    // 90 + 20 = 110 runs past the 100 bytes, and the whole lock is refused rather than cut short.
    EXPECT_EQ(vb->Lock(90, 20, 0), nullptr);   // past the end
    EXPECT_EQ(vb->Lock(101, 0, 0), nullptr);
    // Offset 40 leaves 60 bytes, 40 to 99, which is the length the memset below fills.
    void* whole = vb->Lock(40, 0, 0);          // 0: to the end
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(vb->Lock(0, 4, 0), nullptr);     // already locked
    std::memset(whole, 0xAB, 60);
    EXPECT_TRUE(vb->Unlock());
    // Unlock must pair with a successful Lock; a second one has nothing to release and reports
    // failure.
    EXPECT_FALSE(vb->Unlock());
    EXPECT_EQ(vb->Data()[99], 0xAB);
    // The byte just before the locked range still holds the zero a new buffer starts with, so the
    // returned pointer really began at offset 40.
    EXPECT_EQ(vb->Data()[39], 0);

    auto ib = m_device->CreateIndexBuffer(6, Pool::Managed);
    ASSERT_TRUE(ib);
    // Index buffers are sized and locked in indices, not bytes: 4 + 3 = 7 is more than 6.
    EXPECT_EQ(ib->Lock(4, 3, 0), nullptr);
    ASSERT_NE(ib->Lock(0, 0, 0), nullptr);
    EXPECT_TRUE(ib->Unlock());

    // The setting acts on objects that already exist, such as vb, and on textures as well as
    // buffers. Creation still works, so the texture can be made and only its lock fails.
    m_device->Settings().failLocks = true;
    EXPECT_EQ(vb->Lock(0, 0, 0), nullptr);
    LockedRect r;
    auto tex = m_device->CreateTexture(2, 2, PixelFormat::A8R8G8B8, Pool::Managed);
    EXPECT_FALSE(tex->Lock(r));
}

TEST_F(NullDevice, DrawsAreCheckedAgainstTheirBuffers) {
    m_device->StartRecording();
    struct V {
        float x, y, z;
        uint32_t c;
    };
    m_device->SetVertexFormat(FVF_POSITION | FVF_DIFFUSE);
    // Six vertices of 16 bytes, just enough for two separate triangles; the limits below all
    // follow from that count.
    auto vb = m_device->CreateVertexBuffer(6 * sizeof(V), 0, 0, Pool::Managed);
    ASSERT_TRUE(m_device->SetStreamSource(vb.get(), sizeof(V)));
    EXPECT_TRUE(m_device->DrawPrimitive(PrimitiveType::TriangleList, 0, 2));
    // Starting at vertex 1, two triangles need vertices 1 to 6, but the last one is 5.
    EXPECT_FALSE(m_device->DrawPrimitive(PrimitiveType::TriangleList, 1, 2));  // one vertex too far
    EXPECT_FALSE(m_device->DrawPrimitive(PrimitiveType::TriangleList, 0, 0));
    ASSERT_NE(vb->Lock(0, 0, 0), nullptr);
    EXPECT_FALSE(m_device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1));  // still locked
    vb->Unlock();
    // The format needs 16 bytes per vertex (12 of position, 4 of colour), so a stride of 8 would
    // make vertices overlap.
    EXPECT_FALSE(m_device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, vb->Data(), 8));  // stride too small

    auto ib = m_device->CreateIndexBuffer(3, Pool::Managed);
    uint16_t* idx = ib->Lock(0, 0, 0);
    idx[0] = 0, idx[1] = 5, idx[2] = 2;
    ib->Unlock();
    ASSERT_TRUE(m_device->SetIndices(ib.get(), 0));
    // The caller declares vertices 0 to 5 as the range in use, and the largest index, 5, just
    // fits. With a count of 5 the same indices are refused, though the buffer itself does hold
    // vertex 5.
    EXPECT_TRUE(m_device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 6, 0, 1));
    EXPECT_FALSE(m_device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 5, 0, 1));  // index 5 outside
    ASSERT_TRUE(m_device->SetIndices(ib.get(), 1));
    // The base of 1 is added to each index, so index 5 reaches for vertex 6, past the end of the
    // buffer.
    EXPECT_FALSE(m_device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 6, 0, 1));  // base moves it out
    const uint16_t bad[3] = {0, 1, 9};
    EXPECT_FALSE(m_device->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 6, 1, bad, vb->Data(), sizeof(V)));

    // Refused draws leave no record, so only the two accepted ones appear, in call order. For the
    // indexed draw vertexCount is the number of indices used, 3, not the declared range of 6.
    const auto draws = m_device->CallsOf(NullCallKind::Draw);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].primitive, PrimitiveType::TriangleList);
    EXPECT_EQ(draws[0].primitiveCount, 2u);
    EXPECT_EQ(draws[0].vertexCount, 6u);
    EXPECT_TRUE(draws[0].fromBuffer);
    EXPECT_TRUE(draws[1].indexed);
    EXPECT_EQ(draws[1].vertexCount, 3u);
}

TEST_F(NullDevice, PixelAndVertexBlocksHoldTheirOwnStates) {
    m_device->SetRenderState(RenderState::ZEnable, 0);
    m_device->SetRenderState(RenderState::Lighting, 0);
    m_device->SetTextureStageState(0, TextureStageState::ColorOp, uint32_t(TextureOp::SelectArg1));
    m_device->SetTextureStageState(0, TextureStageState::TexCoordIndex, 1);
    m_device->SetVertexFormat(FVF_POSITION_RHW);
    // Both blocks capture the states as they are at creation, so every non-default value has to be
    // set before these two lines.
    const StateBlockHandle pixel = m_device->CreateStateBlock(StateBlockType::Pixel);
    const StateBlockHandle vertex = m_device->CreateStateBlock(StateBlockType::Vertex);
    ASSERT_NE(pixel, 0u);
    ASSERT_NE(vertex, pixel);
    // Transforms, textures and materials are no part of any block.
    Matrix moved = MatrixTranslation(1, 2, 3);
    // Back to the defaults, so that whatever each block brings back shows up as a change from
    // them.
    m_device->RestoreStates(DeviceStates::Defaults());
    m_device->SetTransform(TransformType::World, moved);

    ASSERT_TRUE(m_device->ApplyStateBlock(pixel));
    EXPECT_EQ(m_device->GetRenderState(RenderState::ZEnable), 0u);
    // Lighting, the texture coordinate index and the vertex format belong to the vertex block, so
    // after the pixel block alone they still show their defaults of 1, 0 and 0.
    EXPECT_EQ(m_device->GetRenderState(RenderState::Lighting), 1u);
    EXPECT_EQ(m_device->GetTextureStageState(0, TextureStageState::ColorOp), uint32_t(TextureOp::SelectArg1));
    EXPECT_EQ(m_device->GetTextureStageState(0, TextureStageState::TexCoordIndex), 0u);
    EXPECT_EQ(m_device->GetVertexFormat(), 0u);
    ASSERT_TRUE(m_device->ApplyStateBlock(vertex));
    EXPECT_EQ(m_device->GetRenderState(RenderState::Lighting), 0u);
    EXPECT_EQ(m_device->GetTextureStageState(0, TextureStageState::TexCoordIndex), 1u);
    EXPECT_EQ(m_device->GetVertexFormat(), FVF_POSITION_RHW);
    // The fourth matrix row holds the translation, so this is the z of 3 set after the blocks were
    // captured; applying either block has not touched it.
    EXPECT_EQ(m_device->Transform(TransformType::World).m[3][2], 3.0f);

    // A deleted handle is stale for good: handles are never handed out again.
    ASSERT_TRUE(m_device->DeleteStateBlock(pixel));
    EXPECT_FALSE(m_device->DeleteStateBlock(pixel));
    // Created straight after a deletion, when a scheme that reused free slots would give the same
    // number back.
    const StateBlockHandle next = m_device->CreateStateBlock(StateBlockType::All);
    EXPECT_NE(next, pixel);
    // The deleted block held 0 here, so a stale handle that still took effect would show in the
    // final check.
    m_device->SetRenderState(RenderState::ZEnable, 1);
    EXPECT_FALSE(m_device->ApplyStateBlock(pixel));
    EXPECT_FALSE(m_device->ApplyStateBlock(0));
    EXPECT_EQ(m_device->GetRenderState(RenderState::ZEnable), 1u);
    m_device->DeleteStateBlock(vertex);
    m_device->DeleteStateBlock(next);
}

TEST_F(NullDevice, ResetIsRefusedWhileADefaultPoolObjectLives) {
    PresentParams bigger = m_params;
    bigger.backBufferWidth = 64;
    // Makes one object, expects it to be counted and to block the reset without changing the size,
    // then lets the inner scope destroy it and expects the count to fall back to 0. The reset that
    // succeeds further down depends on that.
    auto check = [&](auto makeObject) {
        {
            auto object = makeObject();
            EXPECT_EQ(m_device->DefaultPoolObjects(), 1u);
            EXPECT_FALSE(m_device->Reset(bigger));
            EXPECT_EQ(m_device->Params().backBufferWidth, m_params.backBufferWidth);
        }
        EXPECT_EQ(m_device->DefaultPoolObjects(), 0u);
    };
    check([&] { return m_device->CreateVertexBuffer(16, 0, 0, Pool::Default); });
    check([&] { return Sprite::Create(*m_device); });
    check([&] {
        const StateBlockHandle h = m_device->CreateStateBlock(StateBlockType::All);
        // A state block is a bare handle, so a scope guard stands in for the object. A shared_ptr
        // runs its deleter even for a null pointer, which a unique_ptr would not do.
        return std::shared_ptr<void>(nullptr, [this, h](void*) { m_device->DeleteStateBlock(h); });
    });
    auto managed = m_device->CreateVertexBuffer(16, 0, 0, Pool::Managed);
    m_device->SetRenderState(RenderState::ZEnable, 0);
    // The managed buffer is still alive here and does not stand in the way; only default pool
    // objects and state blocks count.
    ASSERT_TRUE(m_device->Reset(bigger));
    EXPECT_EQ(m_device->Params().backBufferWidth, 64u);
    EXPECT_EQ(m_device->GetRenderState(RenderState::ZEnable), 1u);  // states back to the defaults
    // Injected failure leaves the device as it was.
    m_device->Settings().failResets = 1;
    EXPECT_FALSE(m_device->Reset(m_params));
    EXPECT_EQ(m_device->Params().backBufferWidth, 64u);
}

TEST_F(NullDevice, ResourcesMayOutliveTheirDevice) {
    auto tex = m_device->CreateTexture(4, 4, PixelFormat::A8R8G8B8, Pool::Managed);
    auto vb = m_device->CreateVertexBuffer(16, 0, 0, Pool::Default);
    m_device->SetTexture(0, tex.get());
    m_device->SetStreamSource(vb.get(), 16);
    vb.reset();  // unbinds itself
    uint32_t stride = 0;
    EXPECT_EQ(m_device->GetStreamSource(stride), nullptr);
    // The texture is still bound to stage 0 at this point. The device has to clear the texture's
    // link back to it, or the texture's later destruction would reach into a dead device.
    m_device.reset();
    EXPECT_EQ(tex->Device(), nullptr);
    tex.reset();  // nothing to tell; no crash
}

TEST_F(NullDevice, FailuresRecordWhy) {
    // The buffer lives until the lambda returns, so it is still alive while Reset runs, and gone
    // again before the next case.
    const auto objectsAlive = [&] {
        auto buffer = m_device->CreateVertexBuffer(64, 0, FVF_POSITION, Pool::Default);
        return m_device->Reset(m_device->Params());
    };
    // The data ends after 18 bytes, well before any pixels, so decoding has to fail on its length.
    const auto cutShortImage = [] {
        const uint8_t bmp[] = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0};
        Image image;
        return DecodeImage(bmp, sizeof bmp, image);
    };
    struct Case {
        const char* name;
        std::function<bool()> call;
        Failure why;
    };
    const Case cases[] = {
        {"state out of range", [&] { return m_device->SetRenderState(RenderState::Count, 0); }, Failure::InvalidCall},
        {"reset with objects alive", objectsAlive, Failure::ObjectsAlive},
        {"unsupported texture", [&] { return bool(m_device->CreateTexture(4, 4, PixelFormat::R5G6B5, Pool::Managed)); },
         Failure::NotSupported},
        {"damaged image", cutShortImage, Failure::DamagedData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each call, so a reason left over from the previous case cannot pass for
        // this one's.
        Fail(Failure::None);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(LastFailure(), uint32_t(c.why));
    }
}

TEST_F(NullDevice, TexturesOfBothFormats) {
    EXPECT_FALSE(m_device->CreateTexture(4, 4, PixelFormat::X8R8G8B8, Pool::Managed));
    EXPECT_FALSE(m_device->CreateTexture(0, 4, PixelFormat::A8R8G8B8, Pool::Managed));
    EXPECT_FALSE(m_device->CreateTexture(4096, 4, PixelFormat::A8R8G8B8, Pool::Managed));  // caps say 2048
    auto small = m_device->CreateTexture(3, 2, PixelFormat::A4R4G4B4, Pool::Managed);
    ASSERT_TRUE(small);
    LockedRect r;
    ASSERT_TRUE(small->Lock(r));
    // Three texels of 2 bytes each, with no padding between rows.
    EXPECT_EQ(r.pitch, 6);
    // With 3 texels to a row, element 4 is 1 * 3 + 1, that is row 1, column 1.
    static_cast<uint16_t*>(r.bits)[4] = 0xF84C;  // texel (1, 1)
    ASSERT_TRUE(small->Unlock());
    // Each 4-bit channel is widened by repeating its digit: F, 8, 4, C become FF, 88, 44, CC, so
    // full intensity stays full.
    EXPECT_EQ(small->TexelArgb(1, 1), 0xFF8844CCu);
    EXPECT_EQ(small->TexelArgb(0, 0), 0u);
}

TEST_F(NullDevice, SpriteDrawsOneStripAndPutsStatesBack) {
    m_device->StartRecording();
    auto tex = m_device->CreateTexture(8, 8, PixelFormat::A8R8G8B8, Pool::Managed);
    auto sprite = Sprite::Create(*m_device);
    ASSERT_TRUE(sprite);
    const StateBlockHandle block = m_device->CreateStateBlock(StateBlockType::All);
    // Applied so that the recorded draw can be checked to name this block, even though the sprite
    // sets states of its own afterwards.
    m_device->ApplyStateBlock(block);
    const DeviceStates before = m_device->States();
    EXPECT_TRUE(sprite->Draw(tex.get(), nullptr, nullptr, nullptr, 0, nullptr, 0xFFFFFFFF));
    // Without a texture the sprite refuses and issues no draw, which is why just one is recorded
    // below.
    EXPECT_FALSE(sprite->Draw(nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0xFFFFFFFF));
    const auto draws = m_device->CallsOf(NullCallKind::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitive, PrimitiveType::TriangleStrip);
    EXPECT_EQ(draws[0].primitiveCount, 2u);
    EXPECT_EQ(draws[0].texture, tex.get());
    EXPECT_EQ(draws[0].stateBlock, block);
    EXPECT_EQ(draws[0].states.render[uint32_t(RenderState::ZEnable)], 0u);
    EXPECT_EQ(draws[0].states.render[uint32_t(RenderState::AlphaBlendEnable)], 1u);
    // The states seen during the draw differ from these, so equality here means the sprite put
    // them back. Stage 0 had no texture before the draw and has none after it.
    EXPECT_EQ(std::memcmp(before.render, m_device->States().render, sizeof before.render), 0);
    EXPECT_EQ(m_device->GetTexture(0), nullptr);
    m_device->DeleteStateBlock(block);
}

TEST_F(NullDevice, FrontBufferIsTheLastPresentedFrame) {
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
    EXPECT_FALSE(m_device->ReadFrontBuffer(pixels, w, h));  // nothing presented yet
    m_device->Clear(CLEAR_TARGET, 0x00102030, 1, 0);
    ASSERT_TRUE(m_device->Present());
    m_device->Clear(CLEAR_TARGET, 0x00FFFFFF, 1, 0);  // drawn after: not on the front yet
    ASSERT_TRUE(m_device->ReadFrontBuffer(pixels, w, h));
    EXPECT_EQ(w, 32u);
    EXPECT_EQ(h, 16u);
    // The clear colour had alpha 0, but the front buffer reads back as opaque. The later white
    // clear does not show, since only Present moves a frame to the front.
    EXPECT_EQ(pixels[0], 0xFF102030u);
    m_device->BeginScene();
    EXPECT_FALSE(m_device->Present());  // not inside a scene
    m_device->EndScene();
}

TEST(Bmp, WritesBottomUpRowsWithPadding) {
    TempDir dir;
    const uint32_t pixels[6] = {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112};
    const auto path = (dir.Path() / "a.bmp").string();
    // The source pitch is in bytes: 3 pixels of 4 bytes make 12, the smallest pitch accepted for
    // this width.
    ASSERT_TRUE(WriteBmp(path, 3, 2, pixels, 12));
    const std::string b = dir.Read("a.bmp");
    ASSERT_EQ(b.size(), 54u + 2 * 12);  // rows of 9 bytes padded to 12
    // Reads a little-endian number byte by byte. The cast to uint8_t matters: where char is
    // signed, a byte of 0x80 or more would otherwise spread its sign over the higher bits.
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
               uint32_t(uint8_t(b[at + 3])) << 24;
    };
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(u32(2), b.size());
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(18), 3u);
    EXPECT_EQ(u32(22), 2u);
    EXPECT_EQ(uint8_t(b[28]), 24);
    // First stored row is the bottom one: (0, 1) = 0x0A0B0C as B, G, R.
    EXPECT_EQ(uint8_t(b[54]), 0x0C);
    EXPECT_EQ(uint8_t(b[55]), 0x0B);
    EXPECT_EQ(uint8_t(b[56]), 0x0A);
    // 54 bytes of headers plus one padded row of 12 gives 66.
    EXPECT_EQ(uint8_t(b[66]), 0x03);  // second stored row starts with (0, 0)
    // Missing directories are not created; the write just reports failure.
    EXPECT_FALSE(WriteBmp((dir.Path() / "missing" / "b.bmp").string(), 3, 2, pixels, 12));
    EXPECT_FALSE(WriteBmp(path, 0, 2, pixels, 12));
    EXPECT_FALSE(WriteBmp(path, 3, 2, pixels, 8));  // pitch shorter than a row
}

TEST(DisplayModes, StandardSizesThatFitTheDesktopAndItsOwnAtBothDepths) {
    // Picks the sizes of one format in list order, and checks on the way that every mode, of
    // either format, carries the desktop's refresh rate.
    auto sizes = [](const std::vector<DisplayMode>& modes, PixelFormat format) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const DisplayMode& m : modes) {
            EXPECT_EQ(m.refreshRate, 75u);
            if (m.format == format) out.push_back({m.width, m.height});
        }
        return out;
    };
    using Sizes = std::vector<std::pair<uint32_t, uint32_t>>;
    const Sizes all = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1600, 900}, {1920, 1080}};
    // This desktop holds all the standard sizes and is none of them, so its own size comes last.
    EXPECT_EQ(sizes(StandardDisplayModes({1920, 1200, 75, PixelFormat::X8R8G8B8}), PixelFormat::X8R8G8B8),
              [&] { Sizes s = all; s.push_back({1920, 1200}); return s; }());
    // 1280x1024 is taller than this desktop, 1920x1080 larger.
    const auto wide = StandardDisplayModes({1600, 900, 75, PixelFormat::X8R8G8B8});
    // 1600 x 900 is both a standard size and the desktop's own, yet it is listed once.
    const Sizes fitting = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1600, 900}};
    EXPECT_EQ(sizes(wide, PixelFormat::R5G6B5), fitting);
    EXPECT_EQ(sizes(wide, PixelFormat::X8R8G8B8), fitting);
    // Each size appears once per format and there are no others, with the 16-bit modes first.
    EXPECT_EQ(wide.size(), fitting.size() * 2);
    EXPECT_EQ(wide.front().format, PixelFormat::R5G6B5);
    // A desktop of an odd size lists itself among the standard ones.
    const auto laptop = StandardDisplayModes({1366, 768, 75, PixelFormat::X8R8G8B8});
    EXPECT_EQ(sizes(laptop, PixelFormat::X8R8G8B8), (Sizes{{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1366, 768}}));
    // A desktop smaller than every standard size still has its own.
    EXPECT_EQ(sizes(StandardDisplayModes({600, 400, 75, PixelFormat::X8R8G8B8}), PixelFormat::R5G6B5),
              (Sizes{{600, 400}}));
}

}  // namespace
