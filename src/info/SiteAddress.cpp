/*
 * Derives both the link text and the browser's target from the one address compiled in as
 * DQ_SITE_ADDRESS.
 */
#include "info/SiteAddress.h"

#include <QDesktopServices>
#include <QUrl>

namespace SiteAddress {

QString address()
{
    return QStringLiteral(DQ_SITE_ADDRESS);
}

QString displayText()
{
    return displayText(address());
}

QString displayText(const QString &address)
{
    const QUrl url(address);
    // Text without a scheme parses as a bare path, so its host is empty.
    if (!url.isValid() || url.host().isEmpty())
        return address;
    return url.host();
}

void open()
{
    QDesktopServices::openUrl(QUrl(address()));
}

} // namespace SiteAddress
