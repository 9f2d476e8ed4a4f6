#include "Platform/Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace plat {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

struct SplitPath {
    bool m_bAbsolute = false;
    bool m_bWantsFolder = false;
    std::vector<std::string> m_Components;  // "." and empty ones dropped
};

SplitPath Split(const std::string& gamePath) {
    SplitPath split;
    split.m_bAbsolute = !gamePath.empty() && IsSeparator(gamePath.front());
    split.m_bWantsFolder = !gamePath.empty() && IsSeparator(gamePath.back());
    std::string part;
    for (size_t i = 0; i <= gamePath.size(); ++i) {
        if (i == gamePath.size() || IsSeparator(gamePath[i])) {
            if (!part.empty() && part != ".") {
                split.m_Components.push_back(part);
            }
            part.clear();
        } else {
            part += gamePath[i];
        }
    }
    return split;
}

bool Exists(const std::string& hostPath) {
    struct stat st;
    return ::stat(hostPath.c_str(), &st) == 0;
}

bool IsFolder(const std::string& hostPath) {
    struct stat st;
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder == ".") {
        return name;
    }
    if (!folder.empty() && folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

// The entry of a folder that a game name stands for: the exact name when it
// exists, else the first entry (in byte order, so the choice never depends
// on the order the file system lists them) that differs only in case.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& name) {
    if (name == "..") {
        return Join(folder, name);
    }
    std::string exact = Join(folder, name);
    if (Exists(exact)) {
        return exact;
    }
    std::optional<std::string> best;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (EqualNoCase(entry, name) && (!best || entry < *best)) {
            best = entry;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return Join(folder, *best);
}

std::optional<std::string> ResolveComponents(const SplitPath& split, size_t count) {
    std::string host = split.m_bAbsolute ? "/" : ".";
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && !IsFolder(host)) {
            return std::nullopt;
        }
        std::optional<std::string> next = FindEntry(host, split.m_Components[i]);
        if (!next) {
            return std::nullopt;
        }
        host = *next;
    }
    return host;
}

bool HasZeroByte(const std::string& s) { return s.find('\0') != std::string::npos; }

// Reads straight into out, which is sized from the file's measure first: a
// file over the limit is refused before anything is read, and the bytes are
// never held twice. A file that grows while it is read is still held to the
// limit.
template <typename Buffer>
ReadResult ReadDescriptor(int fd, uint64_t maxBytes, Buffer& out) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return ReadResult::Failed;
    }
    const uint64_t measured = static_cast<uint64_t>(st.st_size);
    if (measured > maxBytes) {
        return ReadResult::TooLarge;
    }
    Buffer bytes;
    bytes.resize(static_cast<size_t>(measured));
    size_t done = 0;
    char more[4096];
    for (;;) {
        const bool inMeasure = done < bytes.size();
        char* target = inMeasure ? reinterpret_cast<char*>(bytes.data()) + done : more;
        const size_t room = inMeasure ? bytes.size() - done : sizeof more;
        const ssize_t got = ::read(fd, target, room);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return ReadResult::Failed;
        }
        if (got == 0) {
            break;
        }
        if (inMeasure) {
            done += static_cast<size_t>(got);
            continue;
        }
        if (bytes.size() + static_cast<uint64_t>(got) > maxBytes) {
            return ReadResult::TooLarge;
        }
        bytes.insert(bytes.end(), more, more + got);
        done = bytes.size();
    }
    bytes.resize(done);
    out = std::move(bytes);
    return ReadResult::Read;
}

template <typename Buffer>
ReadResult ReadHostFile(const std::string& gamePath, uint64_t maxBytes, Buffer& out) {
    std::optional<std::string> host = ResolvePath(gamePath);
    if (!host) {
        return ReadResult::Missing;
    }
    int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    const ReadResult result = ReadDescriptor(fd, maxBytes, out);
    ::close(fd);
    return result;
}

constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

std::optional<std::string> ResolvePath(const std::string& gamePath) {
    if (HasZeroByte(gamePath)) {
        return std::nullopt;
    }
    SplitPath split = Split(gamePath);
    std::optional<std::string> host = ResolveComponents(split, split.m_Components.size());
    if (!host || !Exists(*host) || (split.m_bWantsFolder && !IsFolder(*host))) {
        return std::nullopt;
    }
    return host;
}

bool IsSafeContentPath(const std::string& gamePath) {
    if (HasZeroByte(gamePath)) {
        return false;
    }
    if (!gamePath.empty() && IsSeparator(gamePath.front())) {
        return false;
    }
    if (gamePath.size() >= 2 && gamePath[1] == ':') {
        return false;
    }
    SplitPath split = Split(gamePath);
    return std::none_of(split.m_Components.begin(), split.m_Components.end(),
                        [](const std::string& c) { return c == ".."; });
}

ReadResult ReadWholeFile(const std::string& gamePath, uint64_t maxBytes, std::vector<uint8_t>& out) {
    return ReadHostFile(gamePath, maxBytes, out);
}

bool ReadWholeFile(const std::string& gamePath, std::vector<uint8_t>& out) {
    return ReadWholeFile(gamePath, kNoLimit, out) == ReadResult::Read;
}

ReadResult ReadTextFile(const std::string& gamePath, uint64_t maxBytes, std::string& out) {
    std::string text;
    const ReadResult result = ReadHostFile(gamePath, maxBytes, text);
    if (result != ReadResult::Read) {
        return result;
    }
    // The CR of every CR LF goes, in place.
    size_t kept = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        text[kept++] = text[i];
    }
    text.resize(kept);
    out = std::move(text);
    return ReadResult::Read;
}

bool ReadTextFile(const std::string& gamePath, std::string& out) {
    return ReadTextFile(gamePath, kNoLimit, out) == ReadResult::Read;
}

bool WriteFileAtomic(const std::string& gamePath, const std::string& bytes) {
    if (gamePath.empty() || HasZeroByte(gamePath) || IsSeparator(gamePath.back())) {
        return false;
    }
    SplitPath split = Split(gamePath);
    if (split.m_Components.empty() || split.m_Components.back() == "..") {
        return false;
    }
    std::optional<std::string> folder = ResolveComponents(split, split.m_Components.size() - 1);
    if (!folder || !IsFolder(*folder)) {
        return false;
    }
    const std::string& name = split.m_Components.back();
    std::string target = FindEntry(*folder, name).value_or(Join(*folder, name));

    struct stat old;
    bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        return false;
    }

    // A name of our own beside the target: the rename then stays within one
    // file system and replaces the target in one step.
    static std::atomic<unsigned> s_Counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(s_Counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    if (ok && replacing) {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
    }
    return ok;
}

namespace {
// The pid in "<name>.tmp<pid>_<n>" when entry has that form, else 0.
pid_t TemporaryOwner(const std::string& entry, const std::string& name) {
    const std::string mark = name + ".tmp";
    if (entry.size() <= mark.size() || !EqualNoCase(entry.substr(0, mark.size()), mark)) return 0;
    const std::string rest = entry.substr(mark.size());
    const size_t underscore = rest.find('_');
    auto digits = [](const std::string& t) {
        return !t.empty() && t.size() <= 10 &&
               std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (underscore == std::string::npos || !digits(rest.substr(0, underscore)) || !digits(rest.substr(underscore + 1)))
        return 0;
    const unsigned long pid = std::stoul(rest.substr(0, underscore));
    return pid > 0 && pid <= 0x7FFFFFFF ? pid_t(pid) : 0;
}
}  // namespace

void RemoveLeftoverTemporaries(const std::string& gamePath) {
    SplitPath split = Split(gamePath);
    if (split.m_Components.empty() || split.m_Components.back() == "..") return;
    std::optional<std::string> folder = ResolveComponents(split, split.m_Components.size() - 1);
    if (!folder || !IsFolder(*folder)) return;
    const std::string& name = split.m_Components.back();
    std::error_code ec;
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const pid_t owner = TemporaryOwner(it->path().filename().string(), name);
        if (owner == 0) continue;
        const bool ownerRuns = owner != ::getpid() && (::kill(owner, 0) == 0 || errno == EPERM);
        if (!ownerRuns) ::unlink(it->path().c_str());
    }
}

bool KeepFileAside(const std::string& gamePath, const std::string& suffix) {
    std::optional<std::string> host = ResolvePath(gamePath);
    struct stat st;
    if (!host || suffix.empty() || HasZeroByte(suffix) || ::stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    const std::string kept = *host + suffix;
    if (::unlink(kept.c_str()) != 0 && errno != ENOENT) {
        return false;
    }
    if (::link(host->c_str(), kept.c_str()) == 0) {
        return true;
    }
    // A file system without hard links gets a copy.
    std::error_code ec;
    return fs::copy_file(*host, kept, fs::copy_options::overwrite_existing, ec);
}

std::vector<std::string> ListFiles(const std::string& gameDir) {
    std::vector<std::string> names;
    std::optional<std::string> folder = ResolvePath(gameDir);
    if (!folder || !IsFolder(*folder)) {
        return names;
    }
    std::error_code ec;
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError)) {
            names.push_back(it->path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace plat
