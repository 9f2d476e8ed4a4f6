#pragma once
#include <functional>
#include <string>
#include <vector>

struct FontSpec;

// Width in pixels of a text in the font being wrapped for.
using TextWidthFunction = std::function<float(const std::string& text)>;

// Appends the text to lines, cut at blanks into lines narrower than
// maxWidth as the measure says. A word wider than maxWidth stands alone on
// its line. Blanks at a break are dropped; no text is ever lost.
void WordWrap(const std::string& text, const TextWidthFunction& measure, float maxWidth,
              std::vector<std::string>& lines);

// The same, measured with the text master's font for the font request.
void WordWrap(const std::string& text, const FontSpec& font, float maxWidth, std::vector<std::string>& lines);
