// WIcon and WBitmap: pictures loaded from files. A file that is missing or unreadable gives an
// empty picture, which shows nothing, as a missing resource did.
#pragma once

#include <QIcon>
#include <QPixmap>

#include <string>

class WBitmap {
public:
    WBitmap() = default;
    explicit WBitmap(const std::string& path) { Load(path); }
    bool Load(const std::string& path);  // false: the bitmap is empty
    bool IsEmpty() const { return pixmap_.isNull(); }
    int GetWidth() const { return pixmap_.width(); }
    int GetHeight() const { return pixmap_.height(); }
    const QPixmap& ToQPixmap() const { return pixmap_; }

private:
    QPixmap pixmap_;
};

class WIcon {
public:
    WIcon() = default;
    explicit WIcon(const std::string& path) { Load(path); }
    bool Load(const std::string& path);  // false: the icon is empty
    // The icon the desktop associates with the file (its type, or a folder).
    static WIcon OfFile(const std::string& path);
    bool IsEmpty() const { return icon_.isNull(); }
    const QIcon& ToQIcon() const { return icon_; }

private:
    QIcon icon_;
};
