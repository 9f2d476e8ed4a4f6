#include "Core/WordWrap.h"

#include "Display/Font2D.h"
#include "Display/TextMaster.h"

void WordWrap(const std::string& text, const TextWidthFunction& measure, float maxWidth,
              std::vector<std::string>& lines) {
    if (measure(text) < maxWidth) {
        lines.push_back(text);
        return;
    }
    // The first line starts with the text up to the first blank; each later
    // piece is a blank and the word after it.
    size_t end = text.find(' ');
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(0, end);
    size_t position = end;
    while (position < text.size()) {
        size_t wordEnd = text.find(' ', position + 1);
        if (wordEnd == std::string::npos) wordEnd = text.size();
        const std::string piece = text.substr(position, wordEnd - position);
        position = wordEnd;
        if (line.empty()) {
            // A line that would start with a blank (text beginning with one,
            // or two blanks at a break) takes the piece without its blank.
            line = piece.substr(1);
        } else if (measure(line) + measure(piece) < maxWidth) {
            line += piece;
        } else {
            lines.push_back(line);
            line = piece.substr(1);
        }
    }
    lines.push_back(line);
}

void WordWrap(const std::string& text, const FontSpec& font, float maxWidth, std::vector<std::string>& lines) {
    const CFont2D* pFont = g_TextMaster.GetFont(font);
    WordWrap(
        text,
        [pFont](const std::string& piece) {
            return pFont ? static_cast<float>(pFont->GetTextWidth(piece.c_str())) : 0.0f;
        },
        maxWidth, lines);
}
