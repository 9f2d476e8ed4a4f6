// Whole-file reads from a store-only archive against the same bytes read as
// loose files, for a few file sizes. Both sides go through CPackedFile, as
// the asset loaders do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "../tests/Support/ZipWriter.h"
#include "Core/PackedFile.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t TOTAL_BYTES = 16u << 20;

// A scratch folder that is the working directory for the whole run and is
// removed, with everything in it, when the program ends.
struct ScratchFolder {
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "quorvex-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        m_Path = pattern;
        fs::current_path(m_Path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(m_Path, ec);
    }
    fs::path m_Path;
};

const fs::path& Scratch() {
    static const ScratchFolder folder;
    return folder.m_Path;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct FileSet {
    std::vector<std::string> m_Names;
    std::string m_strArchive;  // "Archived<size>.zip", with no loose folder beside it
    std::string m_strLoose;    // "Loose<size>.zip", missing, with its loose folder
};

// The same files once in an archive and once loose, made on first use.
const FileSet& Files(size_t fileSize) {
    static std::map<size_t, FileSet> sets;
    auto found = sets.find(fileSize);
    if (found != sets.end()) {
        return found->second;
    }
    const fs::path& folder = Scratch();
    FileSet set;
    set.m_strArchive = "Archived" + std::to_string(fileSize) + ".zip";
    set.m_strLoose = "Loose" + std::to_string(fileSize) + ".zip";
    const std::string strLooseFolder = "Loose" + std::to_string(fileSize);
    std::vector<ZipTestEntry> entries;
    const size_t count = std::max<size_t>(1, std::min<size_t>(256, TOTAL_BYTES / fileSize));
    for (size_t i = 0; i < count; ++i) {
        std::string name = "textures/file" + std::to_string(i) + ".bmp";
        std::string data(fileSize, static_cast<char>('a' + i % 26));
        WriteBytes(folder / strLooseFolder / name, data);
        entries.emplace_back(name, std::move(data));
        set.m_Names.push_back(std::move(name));
    }
    WriteBytes(folder / set.m_strArchive, MakeZip(entries));
    return sets.emplace(fileSize, std::move(set)).first->second;
}

void ReadAll(benchmark::State& state, bool bArchived) {
    const FileSet& files = Files(static_cast<size_t>(state.range(0)));
    CPackedFile pack;
    pack.Open(bArchived ? files.m_strArchive : files.m_strLoose);
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& name : files.m_Names) {
            std::vector<uint8_t> data = pack.GetFile(name);
            bytes += data.size();
            benchmark::DoNotOptimize(data.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["files"] = static_cast<double>(files.m_Names.size());
}

void BM_ReadArchivedFiles(benchmark::State& state) { ReadAll(state, true); }
void BM_ReadLooseFiles(benchmark::State& state) { ReadAll(state, false); }

void BM_IndexArchive(benchmark::State& state) {
    const FileSet& files = Files(static_cast<size_t>(state.range(0)));
    CPackedFile pack;
    for (auto _ : state) {
        pack.Open(files.m_strArchive);
        benchmark::DoNotOptimize(pack.m_Directory.size());
    }
    state.counters["entries"] = static_cast<double>(pack.m_Directory.size());
}

}  // namespace

BENCHMARK(BM_ReadArchivedFiles)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_ReadLooseFiles)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_IndexArchive)->Arg(4 << 10);
