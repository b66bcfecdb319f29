// Font texts and their mapping onto the fonts this system has.
#include "platform/forms/wfont.h"

#include <QFontDatabase>

#include <cctype>
#include <charconv>
#include <map>
#include <mutex>

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::optional<WFontDescription> ParseFontText(const std::string& text) {
    auto dot = text.find('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    WFontDescription description;
    auto [end, ec] = std::from_chars(text.data(), text.data() + dot, description.pointSize);
    if (ec != std::errc() || end != text.data() + dot || description.pointSize <= 0) return std::nullopt;
    std::string rest = text.substr(dot + 1);
    // The face may not contain dots; every later part is a style word.
    auto next = rest.find('.');
    description.face = rest.substr(0, next);
    if (description.face.empty()) return std::nullopt;
    while (next != std::string::npos) {
        auto start = next + 1;
        next = rest.find('.', start);
        std::string word = lower(rest.substr(start, next == std::string::npos ? std::string::npos : next - start));
        if (word == "bold") description.bold = true;
        else if (word == "italic") description.italic = true;
    }
    return description;
}

bool WFont::Create(const std::string& text) {
    auto description = ParseFontText(text);
    if (!description) return false;
    description_ = *description;
    valid_ = true;
    return true;
}

namespace {

// The system font a face maps onto. The system's font matching is asked once per face and run:
// every window and control asks for the same few faces again and again.
QFont resolveFace(const std::string& text) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QString face = QString::fromStdString(text);
    if (QFontDatabase::hasFamily(face))
        font.setFamily(face);
    else if (face.compare("Courier New", Qt::CaseInsensitive) == 0 || face.compare("Courier", Qt::CaseInsensitive) == 0)
        // A missing fixed-pitch face: lines laid out in columns stay in columns.
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return font;
}

QFont resolvedFace(const std::string& face) {
    static std::mutex lock;
    static std::map<std::string, QFont> resolved;
    const std::lock_guard guard(lock);
    auto known = resolved.find(face);
    if (known == resolved.end()) known = resolved.emplace(face, resolveFace(face)).first;
    return known->second;
}

}  // namespace

QFont WFont::ToQFont() const {
    if (!valid_) return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QFont font = resolvedFace(description_.face);
    font.setPointSize(description_.pointSize);
    font.setBold(description_.bold);
    font.setItalic(description_.italic);
    return font;
}
