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
    const QUrl url(Address());
    if (!url.isValid() || url.host().isEmpty())
        return Address();
    return url.host();
}

void Open()
{
    QDesktopServices::openUrl(QUrl(Address()));
}

} // namespace SiteAddress
