#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// The game names its files the way it did on its first platform: relative
// to the working folder, "\" or "/" between folders, and letter case that
// need not match what is on disk. These calls map such a game path onto the
// host's file system. Every component is matched exactly first and then
// without regard to ASCII case, so "Scripts\Levels\A.txt" finds
// "scripts/levels/a.txt".
namespace plat {

// Host path of an existing file or folder, or nothing. A trailing separator
// (".\Music\") asks for a folder; an empty path is the working folder.
std::optional<std::string> ResolvePath(const std::string& gamePath);

// Whether a name that came from content or from the network may be handed
// to the calls below: false for absolute paths, drive letters, any ".."
// component and embedded zero bytes.
bool IsSafeContentPath(const std::string& gamePath);

// How a read went. A file larger than the reader's limit is refused by its
// size before a byte of it is read, so a huge file costs neither the time
// nor the memory of reading it. A name that stands for something other than
// a plain file (a folder, a FIFO, a device) is refused before it is opened
// for reading, so nothing waits on a FIFO nobody writes to.
enum class ReadResult { Read, Missing, TooLarge, NotAFile, Failed };

// The file's bytes, unchanged, when it holds at most maxBytes. Missing when
// no file has that name; NotAFile when the name is not a plain file; Failed
// when it cannot be read.
ReadResult ReadWholeFile(const std::string& gamePath, uint64_t maxBytes, std::vector<uint8_t>& out);
bool ReadWholeFile(const std::string& gamePath, std::vector<uint8_t>& out);

// The file as text, the CR of every CR LF dropped; read into the one string
// that is handed back.
ReadResult ReadTextFile(const std::string& gamePath, uint64_t maxBytes, std::string& out);
bool ReadTextFile(const std::string& gamePath, std::string& out);

// Writes the whole file through a temporary file in the same folder and a
// rename, so a crash leaves either the old file or the new one. The folder
// must exist; an existing file matched without regard to case is replaced.
// A symbolic link is written through: the file it leads to is replaced in
// its own folder and the link stays. The new file keeps the old one's
// permissions, always readable and writable by its owner, so the game can
// read back what it wrote. Something other than a plain file under that
// name is left alone. On failure, error (when given) says why.
bool WriteFileAtomic(const std::string& gamePath, const std::string& bytes, std::string* error = nullptr);
// Deletes the temporary files WriteFileAtomic left beside gamePath (or
// beside the file a link there leads to) when a process was killed
// mid-write (<name>.tmp<pid>_<n>), unless the process that made one still
// runs (it may be writing now). The file itself stays.
void RemoveLeftoverTemporaries(const std::string& gamePath);
// Keeps the file as it is now under its name followed by suffix, in the same
// folder, replacing an older file of that name. The kept one shares the
// file's data until the file is next replaced (WriteFileAtomic), so keeping
// it copies nothing; a link is followed, so what is kept is the data, not
// the link. False when there is no such file or it cannot be kept.
bool KeepFileAside(const std::string& gamePath, const std::string& suffix);

// Whether a file written under this name (WriteFileAtomic) would take the
// place of nothing or of a plain file, not of a folder, a FIFO or a link.
bool IsFreeForAFile(const std::string& gamePath);

// A host file opened for appending, created when missing, or nothing (with
// the reason in error) when it cannot be opened or is not a plain file.
// Never waits: a FIFO is refused whether or not something reads it.
std::FILE* OpenForAppending(const std::string& hostPath, std::string* error);

// The plain file names (no folders) in a folder, sorted; empty when the
// folder does not exist.
std::vector<std::string> ListFiles(const std::string& gameDir);

}  // namespace plat
