#pragma once

#include <QString>

class QWidget;

// The maker's web site, fixed when the program is built.
namespace SiteAddress {

// The full address, with its scheme.
QString address();
// The address as the link labels show it: its host alone, without the
// scheme; an address without a host is shown as it is.
QString displayText();
QString displayText(const QString &address);
// Hands the address to the user's web browser; the result is not examined.
void open();

} // namespace SiteAddress
