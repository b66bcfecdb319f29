// Font texts and their mapping onto the fonts this system has.
#include "platform/forms/wfont.h"

#include <QFontDatabase>

#include <cctype>
#include <charconv>

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::optional<WFontSpec> ParseFontText(const std::string& text) {
    auto dot = text.find('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    WFontSpec spec;
    auto [end, ec] = std::from_chars(text.data(), text.data() + dot, spec.pointSize);
    if (ec != std::errc() || end != text.data() + dot || spec.pointSize <= 0) return std::nullopt;
    std::string rest = text.substr(dot + 1);
    // The face may not contain dots; every later part is a style word.
    auto next = rest.find('.');
    spec.face = rest.substr(0, next);
    if (spec.face.empty()) return std::nullopt;
    while (next != std::string::npos) {
        auto start = next + 1;
        next = rest.find('.', start);
        std::string word = lower(rest.substr(start, next == std::string::npos ? std::string::npos : next - start));
        if (word == "bold") spec.bold = true;
        else if (word == "italic") spec.italic = true;
    }
    return spec;
}

bool WFont::Create(const std::string& text) {
    auto spec = ParseFontText(text);
    if (!spec) return false;
    spec_ = *spec;
    valid_ = true;
    return true;
}

QFont WFont::ToQFont() const {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!valid_) return font;
    QString face = QString::fromStdString(spec_.face);
    if (QFontDatabase::hasFamily(face)) font.setFamily(face);
    font.setPointSize(spec_.pointSize);
    font.setBold(spec_.bold);
    font.setItalic(spec_.italic);
    return font;
}
