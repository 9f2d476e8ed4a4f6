#include "Platform/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include "Support/ImageFiles.h"

namespace {

using image_files::Bytes;
using image_files::Put16;
using image_files::Put32;

// A bottom-up BMP of the given ARGB pixels (top row first) at 8, 24 or 32
// bits. The 8-bit form gets a palette of the distinct colours.
Bytes MakeBmp(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, int bits) {
    image_files::Bmp bmp{.width = w, .height = h, .bits = bits};
    if (bits != 8) {
        bmp.pixels = argb;
        return bmp.Build();
    }
    for (uint32_t c : argb) {
        auto at = std::find(bmp.palette.begin(), bmp.palette.end(), c);
        bmp.indices.push_back(uint8_t(at - bmp.palette.begin()));
        if (at == bmp.palette.end()) bmp.palette.push_back(c);
    }
    return bmp.Build();
}

// The same image with its pixels described by bit masks (compression 3).
Bytes WithBitFields(Bytes bmp) {
    bmp[30] = 3;
    Bytes masks;
    for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu}) Put32(masks, mask);
    bmp.insert(bmp.begin() + 54, masks.begin(), masks.end());
    bmp[10] += 12;
    return bmp;
}

void Append(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    auto* p = static_cast<uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

std::vector<uint8_t> ToRgba(const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> rgba;
    for (uint32_t c : argb) {
        rgba.push_back(uint8_t(c >> 16));
        rgba.push_back(uint8_t(c >> 8));
        rgba.push_back(uint8_t(c));
        rgba.push_back(uint8_t(c >> 24));
    }
    return rgba;
}

const std::vector<uint32_t> kPixels = {
    0xFFFF0000, 0xFF00FF00, 0xFF0000FF,  // red, green, blue
    0xFFFF00FF, 0xFFFFFFFF, 0xFF000000,  // magenta, white, black
};

TEST(Image, DecodesEveryFormatWithRowsTopFirst) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes png, tga;
    auto rgba = ToRgba(kPixels);
    ASSERT_TRUE(stbi_write_png_to_func(Append, &png, 3, 2, 4, rgba.data(), 3 * 4));
    ASSERT_TRUE(stbi_write_tga_to_func(Append, &tga, 3, 2, 4, rgba.data()));
    const Case cases[] = {
        {"bmp8", MakeBmp(3, 2, kPixels, 8)},
        {"bmp24", MakeBmp(3, 2, kPixels, 24)},
        {"bmp32", MakeBmp(3, 2, kPixels, 32)},
        {"bmp32 bit fields", WithBitFields(MakeBmp(3, 2, kPixels, 32))},
        {"png", png},
        {"tga", tga},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(plat::GetImageSize(c.bytes.data(), c.bytes.size(), w, h));
        EXPECT_EQ(w, 3u);
        EXPECT_EQ(h, 2u);
        plat::Image image;
        ASSERT_TRUE(plat::DecodeImage(c.bytes.data(), c.bytes.size(), image));
        ASSERT_EQ(image.width, 3u);
        ASSERT_EQ(image.height, 2u);
        EXPECT_EQ(image.pixels, kPixels);
    }
}

TEST(Image, KeepsAlphaOfPngAndThirtyTwoBitBmp) {
    const std::vector<uint32_t> translucent = {0x80102030, 0x00FFFFFF};
    Bytes png;
    auto rgba = ToRgba(translucent);
    ASSERT_TRUE(stbi_write_png_to_func(Append, &png, 2, 1, 4, rgba.data(), 2 * 4));
    Bytes bmp = MakeBmp(2, 1, translucent, 32);
    for (const Bytes* bytes : {&png, &bmp}) {
        plat::Image image;
        ASSERT_TRUE(plat::DecodeImage(bytes->data(), bytes->size(), image));
        EXPECT_EQ(image.pixels, translucent);
    }
}

TEST(Image, ColorKeyClearsOnlyExactMatches) {
    Bytes bmp = MakeBmp(3, 2, kPixels, 24);
    plat::Image image;
    ASSERT_TRUE(plat::DecodeImage(bmp.data(), bmp.size(), image));
    plat::Image keyed = image;
    plat::ApplyColorKey(keyed, 0xFFFF00FF);
    std::vector<uint32_t> expected = kPixels;
    expected[3] = 0;
    EXPECT_EQ(keyed.pixels, expected);

    // No key: magenta stays opaque magenta.
    plat::Image unkeyed = image;
    plat::ApplyColorKey(unkeyed, 0);
    EXPECT_EQ(unkeyed.pixels, kPixels);
}

TEST(Image, RefusesDamagedAndOversizedData) {
    Bytes good = MakeBmp(3, 2, kPixels, 24);
    Bytes truncated(good.begin(), good.begin() + 20);
    Bytes garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    // A header that claims 60000 x 60000 pixels with no data behind it.
    Bytes huge = MakeBmp(1, 1, {0xFF000000}, 24);
    huge[18] = 0x60;
    huge[19] = 0xEA;
    huge[22] = 0x60;
    huge[23] = 0xEA;
    const Bytes* cases[] = {&truncated, &garbage, &huge};
    for (const Bytes* c : cases) {
        plat::Image image;
        std::string error;
        EXPECT_FALSE(plat::DecodeImage(c->data(), c->size(), image, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(image.pixels.empty());
    }
    plat::Image image;
    EXPECT_FALSE(plat::DecodeImage(nullptr, 0, image));
}

// Headers that claim far more pixels than follow them: each must be refused
// before anything is allocated for the picture.
TEST(Image, RefusesDataCutShort) {
    // TGA, 32-bit true colour, 16384 x 2048, and no pixels.
    const Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x40, 0x00, 0x08, 32, 0x28};
    // BMP, 24-bit, 16384 x 2048: file and info headers only.
    Bytes bmp = {'B', 'M'};
    for (uint32_t v : {54u, 0u, 54u, 40u, 16384u, 2048u}) Put32(bmp, v);
    Put16(bmp, 1);
    Put16(bmp, 24);
    for (int i = 0; i < 6; ++i) Put32(bmp, 0);
    // PNG, 1 x 1, whose IDAT claims nearly 2 GiB, in 100 bytes.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                 0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0, 0x1F, 0x15, 0xC4, 0x89,
                 0x7F, 0xFF, 0xFF, 0xF0, 'I', 'D', 'A', 'T'};
    png.resize(100, 0x78);

    // Real images, each one byte short of whole.
    auto rgba = ToRgba(kPixels);
    Bytes realPng, realTga, realRleTga;
    ASSERT_TRUE(stbi_write_png_to_func(Append, &realPng, 3, 2, 4, rgba.data(), 3 * 4));
    ASSERT_TRUE(stbi_write_tga_to_func(Append, &realRleTga, 3, 2, 4, rgba.data()));
    stbi_write_tga_with_rle = 0;
    ASSERT_TRUE(stbi_write_tga_to_func(Append, &realTga, 3, 2, 4, rgba.data()));
    stbi_write_tga_with_rle = 1;
    Bytes realBmp = MakeBmp(3, 2, kPixels, 24), realBmp8 = MakeBmp(3, 2, kPixels, 8);

    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"tga header", tga},
        // One byte short of a header: RLE greyscale, 6148 x 4162 once the
        // missing byte reads as zero.
        {"tga short of its header", {0x09, 0x00, 0x0b, 0x00, 0x14, 0x00, 0x00, 0x04, 0x10, 0x01, 0x00, 0xae, 0x04,
                                     0x18, 0x42, 0x10, 0x10}},
        {"bmp header", bmp},
        {"png chunk", png},
        {"png", Bytes(realPng.begin(), realPng.end() - 1)},
        {"tga", Bytes(realTga.begin(), realTga.end() - 1)},
        {"rle tga", Bytes(realRleTga.begin(), realRleTga.end() - 1)},
        {"bmp24", Bytes(realBmp.begin(), realBmp.end() - 1)},
        {"bmp8", Bytes(realBmp8.begin(), realBmp8.end() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Image image;
        std::string error;
        EXPECT_FALSE(plat::DecodeImage(c.bytes.data(), c.bytes.size(), image, &error));
        EXPECT_NE(error.find("cut short"), std::string::npos) << error;
        EXPECT_TRUE(image.pixels.empty());
    }
}

// The decoder reads the compression field as signed, so any value from
// 0x80000000 up would pass for uncompressed pixels and the claimed size be
// decoded from zeros. Every compression it does not read is refused from
// the header, before it decodes, however little data follows, and the
// refusal names the compression: a row refused for something else (the
// decoder's own header reading refuses run-length, JPEG and PNG pixels)
// would not show that the check knows its number.
TEST(Image, RefusesBmpCompressionsTheDecoderDoesNotRead) {
    struct Case {
        std::string name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    for (const char* name : {"negative-compression-16384x2048.bmp", "negative-compression-256x256.bmp",
                             "negative-compression-105x13873-8-bit.bmp",
                             "negative-compression-219x16383-one-pixel-byte.bmp",
                             "negative-compression-3960x5407-some-pixels.bmp"}) {
        std::ifstream in(std::string(QUORVEX_TESTS_DIR "/Platform/Images/") + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        cases.push_back({name, Bytes(std::istreambuf_iterator<char>(in), {})});
    }
    // Whole images that declare run-length, JPEG, PNG or unknown pixels.
    for (uint32_t compression : {1u, 2u, 4u, 5u, 0x7FFFFFFFu, 0x80000000u}) {
        Bytes bmp = MakeBmp(3, 2, kPixels, 8);
        for (int i = 0; i < 4; ++i) bmp[30 + i] = uint8_t(compression >> (8 * i));
        cases.push_back({"compression " + std::to_string(compression), bmp});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Image image;
        std::string error;
        EXPECT_FALSE(plat::DecodeImage(c.bytes.data(), c.bytes.size(), image, &error));
        const uint32_t compression = uint32_t(c.bytes[30]) | uint32_t(c.bytes[31]) << 8 |
                                     uint32_t(c.bytes[32]) << 16 | uint32_t(c.bytes[33]) << 24;
        const std::string reason = "image uses BMP compression " + std::to_string(compression) + ";";
        EXPECT_EQ(error.find(reason), 0u) << "refused for another reason than \"" << reason << "\": " << error;
        EXPECT_TRUE(image.pixels.empty());
    }
}

}  // namespace
