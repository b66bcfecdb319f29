// WFont: a font given as the text "size.face[.weight]" ("8.MS Sans Serif.Bold"). Faces this
// system does not have are shown in the system's sans-serif font at the same size and weight.
#pragma once

#include <optional>
#include <string>

class QFont;

struct WFontDescription {
    int pointSize = 8;
    std::string face;
    bool bold = false;
    bool italic = false;
    bool operator==(const WFontDescription&) const = default;
};

// Parses "8.MS Sans Serif", "8.MS Sans Serif.Bold", "10.Arial.Bold.Italic"; nullopt when the
// size is not a positive number or the face is empty.
std::optional<WFontDescription> ParseFontText(const std::string& text);

class WFont {
public:
    WFont() = default;
    explicit WFont(const std::string& text) { Create(text); }
    // False (and the font unchanged) for a text ParseFontText refuses.
    bool Create(const std::string& text);
    bool IsValid() const { return valid_; }
    const WFontDescription& GetDescription() const { return description_; }
    QFont ToQFont() const;  // for the window library's own files, which include <QFont>

private:
    WFontDescription description_;
    bool valid_ = false;
};
