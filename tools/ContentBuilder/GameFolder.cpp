/*
 * Prepares output folders, stopping at the first reported error with a message and false; nothing
 * is rolled back, so a folder may be left half done.
 */
#include "GameFolder.h"

#include <iostream>
#include <system_error>

namespace fs = std::filesystem;

bool MakeEmptyFolder(const fs::path& dir) {
    std::error_code ec;
    // A missing folder is no error here: there is simply nothing to remove.
    fs::remove_all(dir, ec);
    if (ec) {
        std::cerr << "ContentBuilder: cannot clear " << dir << ": " << ec.message() << "\n";
        return false;
    }
    fs::create_directories(dir, ec);
    if (ec) {
        std::cerr << "ContentBuilder: cannot create " << dir << ": " << ec.message() << "\n";
        return false;
    }
    return true;
}

bool CopyContentTree(const fs::path& contentDir, const fs::path& gameDir) {
    std::error_code ec;
    fs::create_directories(gameDir, ec);
    if (ec) {
        std::cerr << "ContentBuilder: cannot create " << gameDir << ": " << ec.message() << "\n";
        return false;
    }
    for (fs::directory_iterator it(contentDir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path target = gameDir / it->path().filename();
        if (it->is_directory()) {
            // Without this, the recursive copy would fail on files that already exist, as it has
            // no overwrite option.
            fs::remove_all(target, ec);
            if (!ec) fs::copy(it->path(), target, fs::copy_options::recursive, ec);
        } else {
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
        }
        if (ec) {
            std::cerr << "ContentBuilder: cannot copy " << it->path() << ": " << ec.message() << "\n";
            return false;
        }
    }
    // Opening or advancing the iterator can fail, which ends the loop without entering its body;
    // this keeps that from passing as success.
    if (ec) {
        std::cerr << "ContentBuilder: cannot list " << contentDir << ": " << ec.message() << "\n";
        return false;
    }
    return true;
}
