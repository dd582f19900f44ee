/*
 * Parses UTF-8 text as a QUrl and hands it to Qt's desktop services; an empty or invalid URL fails
 * at once.
 */
#include "platform/OpenUrl.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

bool OpenUrl(const std::string& url) {
    const QUrl target(QString::fromStdString(url));
    if (url.empty() || !target.isValid()) {
        return false;
    }
    return QDesktopServices::openUrl(target);
}
