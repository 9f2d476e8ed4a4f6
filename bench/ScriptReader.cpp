// Reading a large generated asset script: the whole file tokenised by Open,
// then every token handed out the way the loaders take them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Core/DataBuffer.h"

namespace {

// A script of ship-like blocks with names, numbers, floats, quoted texts and
// comments; about `blocks` * 200 bytes.
std::string MakeScript(int blocks) {
    std::string text;
    text.reserve(static_cast<size_t>(blocks) * 220);
    for (int i = 0; i < blocks; ++i) {
        const std::string n = std::to_string(i);
        text += "Ship: Ship_" + n + "  ; generated block\r\n";
        text += "\tAsset_Type: Level\r\n";
        // The backtick and the n go into the file as two ordinary characters; only the trailing
        // \r\n ends the line.
        text += "\tDescription: \"A ship, number " + n + "`nsecond line\"\r\n";
        text += "\tMaxSpeed: " + std::to_string(i % 97) + ".25\r\n";
        // Four values for the four GetByte calls of the reading loop; the remainder by 256 keeps
        // the second within a byte, so block 300 writes 44.
        text += "\tColour: 255, " + std::to_string(i % 256) + ", 0x7F, b1010\r\n";
        text += "\tOffset: -1.5e2, 0.125, " + std::to_string(-i) + "\r\n";
    }
    return text;
}

class ScriptFile {
public:
    explicit ScriptFile(const std::string& text) {
        // mkstemp replaces the six X's in place with characters that make the name unique, so the
        // pattern has to be a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvex-bench-XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd >= 0) close(fd);
        m_Path = pattern;
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the benchmark opens the path. Binary mode leaves the \r\n pairs as written.
        std::ofstream(m_Path, std::ios::binary) << text;
    }
    ~ScriptFile() { std::filesystem::remove(m_Path); }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

void BM_OpenAndReadEveryToken(benchmark::State& state) {
    const std::string text = MakeScript(static_cast<int>(state.range(0)));
    const ScriptFile file(text);
    for (auto _ : state) {
        // A fresh buffer in each iteration makes opening and tokenising part of the measured time.
        CDataBuffer buffer;
        if (!buffer.Open(file.Path(), ":,\t ")) {
            state.SkipWithError("cannot open the generated script");
            return;
        }
        uint64_t sum = 0;
        while (!buffer.IsEnd()) {
            if (buffer.IsKeyword("Ship") || buffer.IsKeyword("Asset_Type") || buffer.IsKeyword("Description")) {
                sum += buffer.GetString().size();
            } else if (buffer.IsKeyword("MaxSpeed")) {
                sum += static_cast<uint64_t>(buffer.GetFloat());
            } else if (buffer.IsKeyword("Colour")) {
                for (int k = 0; k < 4; ++k) sum += buffer.GetByte();
            } else if (buffer.IsKeyword("Offset")) {
                sum += static_cast<uint64_t>(buffer.GetFloat() + buffer.GetFloat());
                sum += static_cast<uint64_t>(buffer.GetSignedInt());
            } else {
                // A token that no branch takes is stepped over here; otherwise the loop would
                // never reach the end.
                buffer.Advance();
            }
        }
        // Gives the sum a visible use, so the compiler cannot drop the reads that feed it.
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_OpenAndReadEveryToken)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
