#include "Platform/Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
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
    if (::fstat(fd, &st) != 0) {
        return ReadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        return ReadResult::NotAFile;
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
    // Opening a FIFO for reading waits for a writer, and opening a device
    // may do anything: what is not a plain file is refused before the open,
    // and the open itself never waits, in case the name changed between.
    struct stat st;
    if (::stat(host->c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return ReadResult::NotAFile;
    }
    int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    const ReadResult result = ReadDescriptor(fd, maxBytes, out);
    ::close(fd);
    return result;
}

constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

bool Refused(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

bool RefusedBy(std::string* error, const std::string& what, int code) {
    return Refused(error, what + ": " + std::strerror(code));
}

// The file a host path stands for once every symbolic link on the way is
// followed (a dangling link leads to the file it would create); nothing
// when the links go round.
std::optional<std::string> FollowLinks(const std::string& hostPath) {
    fs::path path = hostPath;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path.string();
        }
        std::error_code ec;
        const fs::path next = fs::read_symlink(path, ec);
        if (ec) {
            return std::nullopt;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return std::nullopt;
}

// The host file that saving gamePath replaces, links followed; nothing when
// its folder does not exist.
std::optional<std::string> SaveTarget(const std::string& gamePath, std::string* error) {
    SplitPath split = Split(gamePath);
    if (split.m_Components.empty() || split.m_Components.back() == "..") {
        Refused(error, "it is not a file name");
        return std::nullopt;
    }
    std::optional<std::string> folder = ResolveComponents(split, split.m_Components.size() - 1);
    if (!folder || !IsFolder(*folder)) {
        Refused(error, "its folder does not exist");
        return std::nullopt;
    }
    const std::string& name = split.m_Components.back();
    std::optional<std::string> target = FollowLinks(FindEntry(*folder, name).value_or(Join(*folder, name)));
    if (!target) {
        Refused(error, "its symbolic links go round in a loop");
        return std::nullopt;
    }
    const fs::path targetFolder = fs::path(*target).parent_path();
    if (!IsFolder(targetFolder.empty() ? "." : targetFolder.string())) {
        Refused(error, "the folder its link leads to does not exist");
        return std::nullopt;
    }
    return target;
}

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
    // An editor that saves as UTF-8 may mark the file's start so: the mark
    // is no part of its first word.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    out = std::move(text);
    return ReadResult::Read;
}

bool ReadTextFile(const std::string& gamePath, std::string& out) {
    return ReadTextFile(gamePath, kNoLimit, out) == ReadResult::Read;
}

bool WriteFileAtomic(const std::string& gamePath, const std::string& bytes, std::string* error) {
    if (gamePath.empty() || HasZeroByte(gamePath) || IsSeparator(gamePath.back())) {
        return Refused(error, "it is not a file name");
    }
    std::optional<std::string> found = SaveTarget(gamePath, error);
    if (!found) {
        return false;
    }
    const std::string& target = *found;

    struct stat old;
    bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        return Refused(error, "it is not a plain file");
    }

    // Made no more open than the file is to be, so what it holds is never
    // readable by others while it is written.
    const mode_t asked = (replacing ? old.st_mode & 0777 : 0666) | S_IRUSR | S_IWUSR;
    // A name of our own beside the target: the rename then stays within one
    // file system and replaces the target in one step.
    static std::atomic<unsigned> s_Counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(s_Counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, asked);
        if (fd < 0 && errno != EEXIST) {
            return RefusedBy(error, "its temporary file cannot be created", errno);
        }
    }
    if (fd < 0) {
        return Refused(error, "no name for its temporary file is free");
    }
    // The old file's permissions, which the umask may have cut, or the new
    // file's under the umask; never any that would lock the owner out of the
    // game's own file.
    struct stat made;
    const mode_t base = replacing ? asked : (::fstat(fd, &made) == 0 ? made.st_mode : 0600);
    const auto fail = [&](const char* what) {
        const int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return RefusedBy(error, what, code);
    };
    if (::fchmod(fd, (base & 0777) | S_IRUSR | S_IWUSR) != 0) return fail("its permissions cannot be set");
    if (!WriteAll(fd, bytes)) return fail("it cannot be written");
    if (::fsync(fd) != 0) return fail("it cannot be written");
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return RefusedBy(error, "it cannot be written", code);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return RefusedBy(error, "it cannot be replaced", code);
    }
    return true;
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

namespace {
void RemoveTemporariesBeside(const fs::path& file) {
    const fs::path parent = file.parent_path();
    const std::string folder = parent.empty() ? "." : parent.string();
    const std::string name = file.filename().string();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const pid_t owner = TemporaryOwner(it->path().filename().string(), name);
        if (owner == 0) continue;
        const bool ownerRuns = owner != ::getpid() && (::kill(owner, 0) == 0 || errno == EPERM);
        if (!ownerRuns) ::unlink(it->path().c_str());
    }
}
}  // namespace

void RemoveLeftoverTemporaries(const std::string& gamePath) {
    SplitPath split = Split(gamePath);
    if (split.m_Components.empty() || split.m_Components.back() == "..") return;
    std::optional<std::string> folder = ResolveComponents(split, split.m_Components.size() - 1);
    if (!folder || !IsFolder(*folder)) return;
    const std::string& name = split.m_Components.back();
    RemoveTemporariesBeside(fs::path(*folder) / name);
    // A save through a link writes its temporary beside the link's target.
    std::optional<std::string> target = SaveTarget(gamePath, nullptr);
    if (target && fs::path(*target) != fs::path(*folder) / name) RemoveTemporariesBeside(*target);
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
    // The data is kept, not a link to it: the save that follows replaces
    // the file a link leads to.
    if (::linkat(AT_FDCWD, host->c_str(), AT_FDCWD, kept.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    // A file system without hard links gets a copy.
    std::error_code ec;
    return fs::copy_file(*host, kept, fs::copy_options::overwrite_existing, ec);
}

bool IsFreeForAFile(const std::string& gamePath) {
    SplitPath split = Split(gamePath);
    if (split.m_Components.empty() || HasZeroByte(gamePath)) return false;
    std::optional<std::string> folder = ResolveComponents(split, split.m_Components.size() - 1);
    if (!folder || !IsFolder(*folder)) return false;
    std::optional<std::string> entry = FindEntry(*folder, split.m_Components.back());
    struct stat st;
    return !entry || ::lstat(entry->c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

std::FILE* OpenForAppending(const std::string& hostPath, std::string* error) {
    // Opening a FIFO for writing waits for a reader; without waiting it
    // fails at once when there is none, and is refused when there is one.
    struct stat st;
    if (::stat(hostPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        Refused(error, "it is not a plain file");
        return nullptr;
    }
    const int fd = ::open(hostPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        RefusedBy(error, "it cannot be opened", errno);
        return nullptr;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Refused(error, "it is not a plain file");
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, O_APPEND);
    std::FILE* file = ::fdopen(fd, "a");
    if (!file) {
        RefusedBy(error, "it cannot be opened", errno);
        ::close(fd);
    }
    return file;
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
