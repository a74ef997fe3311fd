/*
 * Looks up a link name in the settings and hands the address to the desktop.
 */
#include "app/LinkOpener.h"

#include "app/AppSettings.h"

#include <QDebug>
#include <QDesktopServices>

bool LinkOpener::open(const QString& name)
{
    const QUrl url = AppSettings().link(name);
    // A name without a setting gives an empty address and ends here.
    if (!url.isValid() || url.isEmpty()) {
        qWarning() << "No web address for link" << name;
        return false;
    }
    if (!QDesktopServices::openUrl(url)) {
        qWarning() << "Could not open" << url.toString();
        return false;
    }
    return true;
}
