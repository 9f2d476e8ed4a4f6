#pragma once
#include <algorithm>
#include <string>

// A song file for the fake decoder: some bytes and, when given, a tag.
inline std::string Song(const std::string& title = "", const std::string& artist = "", const std::string& album = "") {
    std::string bytes(400, 'x');
    if (title.empty() && artist.empty() && album.empty()) return bytes;
    std::string tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, std::min<size_t>(30, title.size()), title.substr(0, 30));
    tag.replace(33, std::min<size_t>(30, artist.size()), artist.substr(0, 30));
    tag.replace(63, std::min<size_t>(30, album.size()), album.substr(0, 30));
    return bytes + tag;
}
