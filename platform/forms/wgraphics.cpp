// Loading pictures from files.
#include "platform/forms/wgraphics.h"

#include <QFileIconProvider>
#include <QFileInfo>

bool WBitmap::Load(const std::string& path) {
    pixmap_ = QPixmap();
    QString file = QString::fromStdString(path);
    if (path.empty() || !QFileInfo(file).isFile()) return false;
    return pixmap_.load(file);
}

WIcon WIcon::OfFile(const std::string& path) {
    WIcon icon;
    static QFileIconProvider provider;
    icon.icon_ = provider.icon(QFileInfo(QString::fromStdString(path)));
    return icon;
}

bool WIcon::Load(const std::string& path) {
    icon_ = QIcon();
    QString file = QString::fromStdString(path);
    if (path.empty() || !QFileInfo(file).isFile()) return false;
    QPixmap pixmap;
    if (!pixmap.load(file)) return false;
    icon_ = QIcon(pixmap);
    return true;
}
