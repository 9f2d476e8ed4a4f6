/*
 * Scratch folders and a working-directory switch for tests, each undone by its destructor.
 */
#include "Support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvex-test-XXXXXX").string();
    // mkdtemp fills in the six X's in place, so the pattern must be writable and names the real
    // folder only afterwards.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_Path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // With an error_code a failed removal is ignored; a throw from a destructor would end the
    // program.
    std::filesystem::remove_all(m_Path, ec);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& bytes) const {
    // An absolute path here would replace m_Path, not join it.
    std::filesystem::path file = m_Path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::string TempDir::Read(const std::string& relative) const {
    // A missing file reads as an empty string.
    std::ifstream in(m_Path / relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ScopedWorkingDir::ScopedWorkingDir(const std::filesystem::path& dir)
    : m_Previous(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

ScopedWorkingDir::~ScopedWorkingDir() {
    std::error_code ec;
    std::filesystem::current_path(m_Previous, ec);
}
