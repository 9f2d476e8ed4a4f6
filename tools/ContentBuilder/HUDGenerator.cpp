#include "HUDGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Straight-alpha ARGB.
constexpr uint32_t PANEL = 0xA0101828;
constexpr uint32_t EDGE = 0xFF5A7AA0;
constexpr uint32_t LABEL = 0xFFB8CCE0;
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr uint32_t BLACK = 0xFF000000;

// A 5 x 7 pixel letter, one row per entry, bit 4 the leftmost pixel.
struct Glyph {
    char c;
    std::array<uint8_t, 7> rows;
};

constexpr Glyph GLYPHS[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}}, {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
};

const Glyph* FindGlyph(char c) {
    for (const Glyph& glyph : GLYPHS)
        if (glyph.c == c) return &glyph;
    return nullptr;
}

// A picture being painted: straight-alpha ARGB pixels, rows top first.
class Canvas {
public:
    Canvas(uint32_t width, uint32_t height) : m_Width(width), m_Height(height), m_Pixels(size_t(width) * height, 0) {}

    uint32_t Width() const { return m_Width; }
    uint32_t Height() const { return m_Height; }

    void Set(int32_t x, int32_t y, uint32_t color) {
        if (x >= 0 && y >= 0 && uint32_t(x) < m_Width && uint32_t(y) < m_Height) m_Pixels[size_t(y) * m_Width + x] = color;
    }
    void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color) {
        for (int32_t j = y; j < y + h; ++j)
            for (int32_t i = x; i < x + w; ++i) Set(i, j, color);
    }
    // A filled panel with a one-pixel edge.
    void Panel(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t fill, uint32_t edge) {
        Fill(x, y, w, h, edge);
        Fill(x + 1, y + 1, w - 2, h - 2, fill);
    }
    // Every pixel whose centre lies within the ring between the radii around
    // (cx, cy) and whose angle (0 up, clockwise) is within [from, to) degrees.
    void Ring(float cx, float cy, float inner, float outer, float from, float to, uint32_t color) {
        for (uint32_t y = 0; y < m_Height; ++y)
            for (uint32_t x = 0; x < m_Width; ++x) {
                const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
                const float r = std::hypot(dx, dy);
                float angle = std::atan2(dx, -dy) * 180.0f / std::numbers::pi_v<float>;
                if (angle < 0) angle += 360.0f;
                if (r >= inner && r < outer && angle >= from && angle < to) Set(int32_t(x), int32_t(y), color);
            }
    }
    void Disc(float cx, float cy, float radius, uint32_t color) { Ring(cx, cy, 0.0f, radius, 0.0f, 360.0f, color); }
    // Upper-case text in the 5 x 7 letters, each pixel a scale x scale block,
    // one blank pixel column between letters.
    void Text(int32_t x, int32_t y, const std::string& text, uint32_t color, int32_t scale = 1) {
        for (char c : text) {
            if (const Glyph* glyph = FindGlyph(c)) {
                for (int32_t row = 0; row < 7; ++row)
                    for (int32_t col = 0; col < 5; ++col)
                        if (glyph->rows[size_t(row)] & (0x10 >> col)) Fill(x + col * scale, y + row * scale, scale, scale, color);
            }
            x += 6 * scale;
        }
    }
    static int32_t TextWidth(const std::string& text, int32_t scale = 1) { return int32_t(text.size()) * 6 * scale - scale; }
    // Text centred in the rectangle.
    void TextIn(int32_t x, int32_t y, int32_t w, int32_t h, const std::string& text, uint32_t color, int32_t scale) {
        Text(x + (w - TextWidth(text, scale)) / 2, y + (h - 7 * scale) / 2, text, color, scale);
    }

    // Uncompressed 32-bit TGA, top row first.
    void Save(const fs::path& path) const {
        fs::create_directories(path.parent_path());
        std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(m_Width), uint8_t(m_Width >> 8),
                                      uint8_t(m_Height), uint8_t(m_Height >> 8), 32, 0x28};
        bytes.reserve(bytes.size() + m_Pixels.size() * 4);
        for (uint32_t p : m_Pixels) {
            for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(p >> shift));
        }
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) std::cerr << "ContentBuilder: cannot write " << path.string() << "\n";
    }

private:
    uint32_t m_Width, m_Height;
    std::vector<uint32_t> m_Pixels;
};

uint32_t Shade(uint32_t color, float k) {
    auto channel = [&](int shift) { return uint32_t(std::min(255.0f, float((color >> shift) & 0xFF) * k)) << shift; };
    return (color & 0xFF000000) | channel(16) | channel(8) | channel(0);
}

void Meters(const fs::path& dir) {
    // Four meter rows 24 apart, a label left of each, as tall as its meter:
    // a one-pixel stroke would be lost where the HUD is drawn smaller.
    Canvas box(232, 104);
    box.Panel(0, 0, 232, 104, PANEL, EDGE);
    const char* labels[] = {"WPN", "EXT", "SPC", "HULL"};
    for (int i = 0; i < 4; ++i) box.Text(4, 8 + 24 * i, labels[i], LABEL, 2);
    box.Save(dir / "MeterBox.tga");

    Canvas frame(168, 14);
    frame.Panel(0, 0, 168, 14, 0x60000000, EDGE);
    frame.Save(dir / "MeterFrame.tga");
    // White bars: the HUD tints them.
    Canvas bar(164, 10);
    for (int32_t y = 0; y < 10; ++y) bar.Fill(0, y, 164, 1, Shade(WHITE, 1.0f - 0.05f * float(std::abs(y - 3))));
    bar.Save(dir / "MeterBar.tga");
    Canvas targetBar(128, 8);
    targetBar.Fill(0, 0, 128, 8, WHITE);
    targetBar.Save(dir / "TargetBar.tga");
    Canvas targetFrame(132, 12);
    targetFrame.Panel(0, 0, 132, 12, 0x60000000, EDGE);
    targetFrame.Save(dir / "TargetFrame.tga");
}

void Boxes(const fs::path& dir) {
    Canvas speed(152, 64);
    speed.Panel(0, 0, 152, 64, PANEL, EDGE);
    // Letters two pixels a stroke: the box is drawn at 0.625 on the
    // smallest screen.
    speed.Text(8, 9, "SET", LABEL, 2);
    speed.Text(8, 37, "SPD", LABEL, 2);
    speed.Save(dir / "SpeedBox.tga");

    Canvas status(128, 112);
    status.Panel(0, 0, 128, 112, PANEL, EDGE);
    status.Save(dir / "StatusBox.tga");
    Canvas target(152, 184);
    target.Panel(0, 0, 152, 184, PANEL, EDGE);
    target.Save(dir / "TargetBox.tga");

    const struct {
        const char* file;
        const char* text;
        uint32_t color;
    } combos[] = {{"ComboHit.tga", "HITS", 0xFFFFD040}, {"ComboBeats.tga", "COMBO", 0xFFFF8040}};
    for (const auto& combo : combos) {
        Canvas banner(112, 24);
        banner.Panel(0, 0, 112, 24, PANEL, combo.color);
        banner.TextIn(0, 0, 112, 24, combo.text, combo.color, 2);
        banner.Save(dir / combo.file);
    }

    // The message box under a tab that backs the pilot's name.
    // Five lines of the font in use and the air between them fit the lower
    // panel at every size: the small fonts are rounded up the most, and at
    // 640 x 480 a line is as tall as 21 of these units.
    Canvas info(456, 146);
    info.Panel(0, 0, 220, 21, 0x90101828, 0xFF34485E);
    info.Panel(0, 22, 456, 124, 0x70101828, 0xFF34485E);
    info.Save(dir / "InfoBox.tga");
    // Behind the weapon list: dark enough that its dimmed rows read over a
    // white hull.
    Canvas weapons(264, 100);
    weapons.Panel(0, 0, 264, 100, 0xD8101828, 0xFF34485E);
    weapons.Save(dir / "WeaponListBack.tga");
    // Tinted and stretched over the score list by the HUD.
    Canvas scores(64, 64);
    scores.Fill(0, 0, 64, 64, WHITE);
    scores.Save(dir / "ScoreBack.tga");
}

void Messages(const fs::path& dir) {
    // Two frames, bright and dim, so a blinking warning can step between them.
    const struct {
        const char* file;
        const char* text;
        uint32_t color;
    } warnings[] = {{"WarnMissile.tga", "MISSILE", 0xFFFF3020},
                    {"WarnBounds.tga", "OUT OF BOUNDS", 0xFFFFB020},
                    {"WarnEMP.tga", "EMP", 0xFF40A0FF}};
    for (const auto& warning : warnings) {
        Canvas strip(224, 64);
        for (int frame = 0; frame < 2; ++frame) {
            const uint32_t color = frame == 0 ? warning.color : Shade(warning.color, 0.5f);
            strip.Panel(0, 32 * frame, 224, 32, 0xB0200808, color);
            // Long texts in smaller letters, so they fit the banner.
            const int32_t scale = Canvas::TextWidth(warning.text, 3) <= 216 ? 3 : 2;
            strip.TextIn(0, 32 * frame, 224, 32, warning.text, color, scale);
        }
        strip.Save(dir / warning.file);
    }

    Canvas pause(256, 48);
    pause.Panel(0, 0, 256, 48, 0xC0101828, WHITE);
    pause.TextIn(0, 0, 256, 48, "PAUSED", WHITE, 4);
    pause.Save(dir / "Pause.tga");

    // Under the message box while a dialog waits for the player: a downward
    // arrow and the words, bright and dim in turn so the eye finds it.
    constexpr uint32_t PROMPT = 0xFFFFE070;
    Canvas dialog(248, 64);
    for (int32_t frame = 0; frame < 2; ++frame) {
        const uint32_t color = frame == 0 ? PROMPT : Shade(PROMPT, 0.6f);
        const int32_t top = 32 * frame;
        dialog.Panel(0, top, 248, 32, 0xC0101828, color);
        for (int32_t row = 0; row < 10; ++row) dialog.Fill(10 + row, top + 11 + row, 20 - 2 * row, 1, color);
        dialog.Text(40, top + 6, "PRESS A KEY", color, 3);
    }
    dialog.Save(dir / "DialogIcon.tga");

    Canvas caret(2, 14);
    caret.Fill(0, 0, 2, 14, WHITE);
    caret.Save(dir / "ChatCursor.tga");
}

void Portraits(const fs::path& dir) {
    // Backdrop, skin and hair of the generic portrait and each character.
    const struct {
        const char* name;
        uint32_t back, skin, hair;
    } faces[] = {
        {"Generic", 0xFF404850, 0xFF8890A0, 0xFF505860}, {"Beth", 0xFF284878, 0xFFF0C8A8, 0xFFC89030},
        {"Chief", 0xFF604020, 0xFFB88860, 0xFF202020},   {"Jessica", 0xFF702848, 0xFFE8C0A0, 0xFF402010},
        {"Jazz", 0xFF286040, 0xFF8C5A3C, 0xFF101010},    {"Laura", 0xFF503070, 0xFFF0D0B0, 0xFFA02020},
        {"Maelcum", 0xFF305020, 0xFF70482C, 0xFF181008}, {"Miranda", 0xFF206070, 0xFFF4D4C0, 0xFF1C1C30},
        {"Razor", 0xFF602020, 0xFFD8B090, 0xFFD8D8D8},   {"Jake", 0xFF305878, 0xFFE0B898, 0xFF805020},
        {"TheMan", 0xFF202020, 0xFFC8A080, 0xFF404040},  {"Ray", 0xFF706020, 0xFFE8C8A8, 0xFFE0C060},
        {"Ed", 0xFF404070, 0xFFD8B898, 0xFF603818},      {"Dread", 0xFF207050, 0xFF6C4630, 0xFF302010},
        {"Officer", 0xFF1C2C50, 0xFFE0C0A0, 0xFF1C2C50}, {"Flint", 0xFF503818, 0xFFD0A078, 0xFF983010},
    };
    for (const auto& face : faces) {
        Canvas strip(64, 192);
        for (int32_t frame = 0; frame < 3; ++frame) {
            const int32_t top = 64 * frame;
            strip.Panel(0, top, 64, 64, face.back, EDGE);
            strip.Disc(32, float(top) + 28, 17, face.hair);
            strip.Disc(32, float(top) + 33, 15, face.skin);
            strip.Fill(14, top + 50, 36, 13, face.hair);
            // Eyes open, half shut, shut.
            const int32_t eyeHeight = frame == 0 ? 4 : frame == 1 ? 2 : 1;
            for (int32_t eyeX : {24, 36}) {
                strip.Fill(eyeX, top + 31 - eyeHeight / 2, 5, eyeHeight, frame == 2 ? 0xFF402820 : WHITE);
                if (frame == 0) strip.Fill(eyeX + 1, top + 30, 2, 2, BLACK);
            }
            strip.Fill(28, top + 41, 8, 1, 0xFF603030);
        }
        strip.Save(dir / (std::string("Portrait") + face.name + ".tga"));
    }
}

void Numbers(const fs::path& dir) {
    // The digits, then the point, the minus and the colon (which also stands
    // for the plus), each outlined in black.
    const char characters[] = "0123456789.-:";
    Canvas strip(12, 18 * 13);
    for (int32_t frame = 0; frame < 13; ++frame) {
        const std::string c(1, characters[frame]);
        for (int32_t dx = -1; dx <= 1; ++dx)
            for (int32_t dy = -1; dy <= 1; ++dy) strip.Text(1 + dx, 18 * frame + 2 + dy, c, BLACK, 2);
        strip.Text(1, 18 * frame + 2, c, WHITE, 2);
    }
    strip.Save(dir / "Digits.tga");
}

void Gauges(const fs::path& dir) {
    // Six shield arcs of 60 degrees from the top, clockwise; the first four
    // (top and sides) are drawn behind the ship picture, the lower two over it.
    Canvas ring(96, 96 * 6);
    for (int32_t part = 0; part < 6; ++part)
        ring.Ring(48, float(96 * part) + 48, 38, 46, float(part * 60 + 3), float(part * 60 + 57), WHITE);
    ring.Save(dir / "ShieldRing.tga");

    Canvas radar(136, 136);
    radar.Disc(68, 68, 67, 0x80102030);
    radar.Ring(68, 68, 66, 68, 0, 360, EDGE);
    radar.Ring(68, 68, 33, 34, 0, 360, 0x80406080);
    radar.Fill(67, 4, 2, 128, 0x60406080);
    radar.Fill(4, 67, 128, 2, 0x60406080);
    radar.Ring(68, 68, 0, 66, 340, 360, 0x30A0C0FF);
    radar.Ring(68, 68, 0, 66, 0, 20, 0x30A0C0FF);
    radar.Save(dir / "Radar.tga");
    Canvas blip(8, 8);
    blip.Disc(4, 4, 4, WHITE);
    blip.Save(dir / "Blip.tga");

    // Gun, missile, bomb.
    Canvas icons(16, 36);
    icons.Fill(2, 5, 12, 2, WHITE);
    icons.Fill(2, 3, 3, 6, WHITE);
    icons.Fill(3, 12 + 5, 10, 3, WHITE);
    icons.Fill(13, 12 + 6, 2, 1, WHITE);
    icons.Fill(1, 12 + 3, 2, 7, WHITE);
    icons.Disc(8, 24 + 7, 4.5f, WHITE);
    icons.Fill(7, 24 + 1, 2, 2, WHITE);
    icons.Save(dir / "WeaponIcons.tga");
}

void Markers(const fs::path& dir) {
    // Lock-on: locked (solid red ring and cross), locking (broken yellow ring).
    Canvas lock(32, 64);
    lock.Ring(16, 16, 12, 15, 0, 360, 0xFFFF3030);
    lock.Fill(15, 2, 2, 8, 0xFFFF3030);
    lock.Fill(15, 22, 2, 8, 0xFFFF3030);
    lock.Fill(2, 15, 8, 2, 0xFFFF3030);
    lock.Fill(22, 15, 8, 2, 0xFFFF3030);
    for (int32_t quarter = 0; quarter < 4; ++quarter)
        lock.Ring(16, 48, 12, 15, float(quarter * 90 + 15), float(quarter * 90 + 75), 0xFFFFE040);
    lock.Save(dir / "LockOn.tga");

    // The focus overlay's mini meters: frames and white bars the HUD tints.
    Canvas focusFrame(52, 6);
    focusFrame.Panel(0, 0, 52, 6, 0x80000000, 0xFFA0A0A0);
    focusFrame.Save(dir / "FocusFrame.tga");
    Canvas focusBar(50, 4);
    focusBar.Fill(0, 0, 50, 4, WHITE);
    focusBar.Save(dir / "FocusBar.tga");

    // Ship tags, white for the team colour: a diamond at the screen edge
    // (drawn turned toward the ship), corner brackets on screen; the
    // target's are larger.
    const auto diamond = [](Canvas& canvas, float half, float inner) {
        const float c = float(canvas.Width()) * 0.5f;
        for (uint32_t y = 0; y < canvas.Height(); ++y)
            for (uint32_t x = 0; x < canvas.Width(); ++x) {
                const float d = std::fabs(float(x) + 0.5f - c) + std::fabs(float(y) + 0.5f - c);
                if (d <= half && d >= inner) canvas.Set(int32_t(x), int32_t(y), WHITE);
            }
    };
    Canvas arrow(16, 16);
    diamond(arrow, 7.5f, 0.0f);
    arrow.Save(dir / "TagArrow.tga");
    Canvas targetArrow(24, 24);
    diamond(targetArrow, 11.5f, 8.5f);
    targetArrow.Save(dir / "TagArrowTarget.tga");
    const auto brackets = [](Canvas& canvas, int32_t arm) {
        const int32_t w = int32_t(canvas.Width()), h = int32_t(canvas.Height());
        for (int32_t cx : {0, w - arm})
            for (int32_t cy : {0, h - 2}) canvas.Fill(cx, cy, arm, 2, WHITE);
        for (int32_t cx : {0, w - 2})
            for (int32_t cy : {0, h - arm}) canvas.Fill(cx, cy, 2, arm, WHITE);
    };
    Canvas tag(24, 24);
    brackets(tag, 6);
    tag.Save(dir / "Tag.tga");
    Canvas targetTag(36, 36);
    brackets(targetTag, 10);
    targetTag.Save(dir / "TagTarget.tga");
}

}  // namespace

void GenerateHUDImages(const fs::path& graphicsDir) {
    const fs::path dir = graphicsDir / "HUD";
    Meters(dir);
    Boxes(dir);
    Messages(dir);
    Portraits(dir);
    Numbers(dir);
    Gauges(dir);
    Markers(dir);
}
