#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Image.h"
#include "Support/ImageFiles.h"

namespace {

using image_files::Bytes;

constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF, BLACK = 0xFF000000,
                   YELLOW = 0xFFFFFF00, CYAN = 0xFF00FFFF, MAGENTA = 0xFFFF00FF;

// Six pixels that differ from their mirror images both ways, 3 x 2.
const std::vector<uint32_t> kPicture = {RED, GREEN, BLUE, YELLOW, WHITE, CYAN};

std::vector<uint32_t> Mapped(const std::vector<uint32_t>& palette, const std::vector<uint8_t>& indices) {
    std::vector<uint32_t> pixels;
    for (uint8_t i : indices) pixels.push_back(i < palette.size() ? palette[i] : BLACK);
    return pixels;
}

struct Case {
    std::string name;
    Bytes file;
    std::vector<uint32_t> drawn;  // what the file's maker drew, 3 x 2
};

std::string Hex(uint32_t v) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// Every pixel against the picture the file was made from; two decodes of
// one file must agree with it, so memory the file never filled shows.
void ExpectDrawn(const Case& c) {
    SCOPED_TRACE(c.name);
    uint32_t w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(plat::GetImageSize(c.file.data(), c.file.size(), w, h, &error)) << error;
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    for (int run = 0; run < 2; ++run) {
        plat::Image image;
        ASSERT_TRUE(plat::DecodeImage(c.file.data(), c.file.size(), image, &error)) << error;
        ASSERT_EQ(image.pixels.size(), c.drawn.size());
        for (size_t i = 0; i < c.drawn.size(); ++i) {
            EXPECT_EQ(Hex(image.pixels[i]), Hex(c.drawn[i])) << "pixel " << i % 3 << ", " << i / 3 << " of run " << run;
        }
    }
}

// Indices a palette does not hold read as opaque black, whatever the
// decoder's palette held before.
TEST(ImageLayout, PalettePixelsPastThePaletteReadAsBlack) {
    const std::vector<uint32_t> three = {RED, GREEN, BLUE};
    const std::vector<uint8_t> indices = {0, 1, 2, 7, 200, 255};
    std::vector<uint32_t> full(256);
    for (uint32_t i = 0; i < 256; ++i) full[i] = 0xFF000000 | i * 0x010101;
    std::vector<Case> cases;
    cases.push_back({"bmp8 with 3 entries",
                     image_files::Bmp{.width = 3, .height = 2, .bits = 8, .palette = three, .indices = indices}.Build(),
                     Mapped(three, indices)});
    image_files::Bmp declaredShort{.width = 3, .height = 2, .bits = 8, .palette = full, .indices = indices};
    declaredShort.declared = 3;  // 256 entries written, 3 counted
    cases.push_back(
        {"bmp8 counting 3 of its 256 entries", declaredShort.Build(), Mapped({full[0], full[1], full[2]}, indices)});
    const std::vector<uint8_t> nibbles = {0, 1, 15, 9, 1, 0};
    cases.push_back(
        {"bmp4 with 2 entries",
         image_files::Bmp{.width = 3, .height = 2, .bits = 4, .palette = {RED, GREEN}, .indices = nibbles}.Build(),
         Mapped({RED, GREEN}, nibbles)});
    const std::vector<uint8_t> bitsOf = {0, 1, 0, 1, 1, 0};
    cases.push_back({"bmp1 with 1 entry",
                     image_files::Bmp{.width = 3, .height = 2, .bits = 1, .palette = {CYAN}, .indices = bitsOf}.Build(),
                     Mapped({CYAN}, bitsOf)});
    image_files::Bmp core{.width = 3,
                          .height = 2,
                          .bits = 8,
                          .palette = full,
                          .indices = {0, 251, 252, 253, 254, 255},
                          .coreHeader = true};
    cases.push_back(
        {"bmp8 with a core header and all 256 entries", core.Build(), Mapped(full, {0, 251, 252, 253, 254, 255})});
    cases.push_back({"png with 3 entries",
                     image_files::PalettePng{.width = 3, .height = 2, .palette = three, .indices = indices}.Build(),
                     Mapped(three, indices)});
    cases.push_back({"png with all 256 entries",
                     image_files::PalettePng{.width = 3, .height = 2, .palette = full, .indices = indices}.Build(),
                     Mapped(full, indices)});
    for (const Case& c : cases) ExpectDrawn(c);
}

// The rows of a TGA run from any of its four corners; a colour map may
// number its first entry above 0, and the pixels name entries by those
// numbers.
TEST(ImageLayout, TgaOfEveryOriginAndAMapStartingAboveZeroReadAsDrawn) {
    std::vector<Case> cases;
    for (bool right : {false, true}) {
        for (bool top : {false, true}) {
            image_files::Tga tga{.width = 3, .height = 2, .pixels = kPicture, .rightToLeft = right, .topDown = top};
            cases.push_back({std::string(top ? "top" : "bottom") + (right ? " right" : " left") + " origin",
                             tga.Build(), kPicture});
        }
    }
    image_files::Tga mapped{
        .width = 3, .height = 2, .map = {RED, GREEN, BLUE, WHITE}, .mapFirst = 5, .indices = {5, 6, 7, 8, 5, 6}};
    cases.push_back({"colour map from index 5", mapped.Build(), {RED, GREEN, BLUE, WHITE, RED, GREEN}});
    mapped.indices = {5, 4, 0, 9, 255, 8};  // below the map, and past it
    cases.push_back(
        {"colour map from index 5, pixels outside it", mapped.Build(), {RED, BLACK, BLACK, BLACK, BLACK, WHITE}});
    mapped.rightToLeft = true;
    mapped.topDown = true;
    mapped.mapFirst = 250;  // the map runs past the last index an 8-bit pixel can name
    mapped.map = {RED, GREEN, BLUE, WHITE, CYAN, CYAN, CYAN, CYAN};
    mapped.indices = {250, 251, 252, 253, 250, 251};
    cases.push_back(
        {"colour map from index 250, top right origin", mapped.Build(), {RED, GREEN, BLUE, WHITE, RED, GREEN}});
    for (const Case& c : cases) ExpectDrawn(c);
}

// A BMP stored top row first, and BMPs of 16 bits or more that carry a
// palette they do not use.
TEST(ImageLayout, TopDownBmpsAndDirectColourBmpsWithAPaletteReadAsDrawn) {
    const std::vector<uint32_t> palette = {RED, GREEN, BLUE, YELLOW, WHITE, CYAN, MAGENTA};
    std::vector<Case> cases;
    image_files::Bmp topDown8{
        .width = 3, .height = 2, .bits = 8, .palette = palette, .indices = {0, 1, 2, 3, 4, 5}, .topDown = true};
    cases.push_back({"bmp8 top down", topDown8.Build(), kPicture});
    for (int bits : {16, 24, 32}) {
        image_files::Bmp direct{.width = 3, .height = 2, .bits = bits, .pixels = kPicture, .topDown = true};
        cases.push_back({"bmp" + std::to_string(bits) + " top down", direct.Build(), kPicture});
        direct.topDown = false;
        direct.unusedPalette = 256;
        cases.push_back({"bmp" + std::to_string(bits) + " with a palette", direct.Build(), kPicture});
    }
    image_files::Bmp core24{
        .width = 3, .height = 2, .bits = 24, .pixels = kPicture, .coreHeader = true, .unusedPalette = 2};
    cases.push_back({"bmp24 with a core header and a palette", core24.Build(), kPicture});
    for (const Case& c : cases) ExpectDrawn(c);
}

// Layouts that no reading can mend are refused with the reason.
TEST(ImageLayout, BmpsWhosePaletteOrPixelsCannotBeFoundAreRefused) {
    Bytes noPalette = image_files::Bmp{.width = 3, .height = 2, .bits = 8, .indices = {0, 0, 0, 0, 0, 0}}.Build();
    Bytes insideHeader = image_files::Bmp{.width = 3, .height = 2, .bits = 24, .pixels = kPicture}.Build();
    insideHeader[10] = 20;  // the pixels would start inside the header
    const Bytes maskHeader =
        image_files::Bmp{.width = 3, .height = 2, .bits = 32, .pixels = kPicture, .maskHeader = true}.Build();
    const std::pair<Bytes, std::string> cases[] = {
        {noPalette, "image is a BMP of 8 bits with no palette"},
        {insideHeader, "image is a BMP whose pixels start at byte 20, inside its header"},
        {maskHeader, "image is a BMP whose bit fields are in a 56-byte header, which is not read"},
    };
    for (const auto& [file, reason] : cases) {
        plat::Image image;
        std::string error;
        EXPECT_FALSE(plat::DecodeImage(file.data(), file.size(), image, &error)) << reason;
        EXPECT_EQ(error, reason);
        EXPECT_TRUE(image.pixels.empty());
    }
}

}  // namespace
