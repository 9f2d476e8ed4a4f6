#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "ContentBuilder/MusicGenerator.h"
#include "Platform/MusicDecoder.h"

namespace {

// The pack's tunes decoded to their end by the game's own decoder. Each
// plays at least the length the content build holds it to, so the
// announcer names a new song seldom; and each sounds all through: a tune
// padded out with silence would leave the match as quiet between its songs
// as short tunes left it noisy with song lines.
TEST(PackTunesTest, EveryTunePlaysForMinutesAndSoundsAllThrough) {
    constexpr size_t kBlock = 4096;
    constexpr size_t kWindowSeconds = 10;
    for (const GeneratedTune& tune : GENERATED_TUNES) {
        SCOPED_TRACE(tune.pszFileName);
        plat::MusicDecoder decoder;
        const std::filesystem::path path = std::filesystem::path(QUORVEX_GAME_DIR) / "Music" / tune.pszFileName;
        ASSERT_TRUE(decoder.Open(path.string()));
        const size_t window = kWindowSeconds * static_cast<size_t>(decoder.SampleRate());
        // The loudest sample of the left channel in every ten seconds.
        std::vector<double> peaks;
        std::vector<int16_t> block(kBlock * plat::MusicDecoder::kChannels);
        size_t frames = 0;
        for (size_t got; (got = decoder.Read(block.data(), kBlock)) > 0; frames += got) {
            for (size_t i = 0; i < got; ++i) {
                const size_t w = (frames + i) / window;
                if (w >= peaks.size()) peaks.resize(w + 1, 0.0);
                peaks[w] = std::max(peaks[w], std::abs(block[i * plat::MusicDecoder::kChannels]) / 32768.0);
            }
        }
        EXPECT_GE(static_cast<double>(frames) / decoder.SampleRate(), TUNE_MIN_SECONDS)
            << "seconds: the tune ends too soon";
        // The last twenty seconds may fade out.
        const size_t sounding = peaks.size() > 2 ? peaks.size() - 2 : 0;
        const size_t quiet = static_cast<size_t>(
            std::find_if(peaks.begin(), peaks.begin() + sounding, [](double peak) { return peak < 0.1; }) -
            peaks.begin());
        EXPECT_EQ(quiet, sounding) << "nearly silent from " << quiet * kWindowSeconds << " s on";
    }
}

}  // namespace
