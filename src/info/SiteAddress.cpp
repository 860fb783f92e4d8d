#include "info/SiteAddress.h"

#include <QDesktopServices>
#include <QUrl>

namespace SiteAddress {

QString Address()
{
    return QStringLiteral(DQ_SITE_ADDRESS);
}

QString DisplayText()
{
    return DisplayText(Address());
}

QString DisplayText(const QString &address)
{
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty())
        return address;
    return url.host();
}

void Open()
{
    QDesktopServices::openUrl(QUrl(Address()));
}

} // namespace SiteAddress
