/*
 * Hands files and web addresses to one replaceable opener and turns a refusal into a message box.
 * Both show functions go through Open, which looks up the current opener at each call; pages are
 * checked before they get there.
 */
#include "platform/ui/DesktopHandOver.h"

#include "platform/ui/DialogService.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace
{

TDesktopOpener& Opener()
{
    // Built at the first call, so an opener can be set even during static initialisation; access
    // is not locked.
    static TDesktopOpener opener;
    return opener;
}

bool Open(const QUrl& url)
{
    return Opener() ? Opener()(url) : QDesktopServices::openUrl(url);
}

} // namespace

void SetDesktopOpener(TDesktopOpener opener)
{
    Opener() = std::move(opener);
}

QString FileNotShownText(const QString& fileName)
{
    return QStringLiteral("No program to show the file is installed here; it was saved as %1.")
        .arg(QDir::toNativeSeparators(fileName));
}

QString PageNotShownText(const QString& what, const QString& address)
{
    return QStringLiteral("No web browser could be started to show %1; its address is %2").arg(what, address);
}

bool ShowFileOnDesktop(const QString& fileName)
{
    if (Open(QUrl::fromLocalFile(fileName)))
        return true;
    MessageDlg(FileNotShownText(fileName), mtInformation, mbOK);
    return false;
}

// Addresses come from services and settings: only a web page is handed on, never a file or a program.
bool ShowPageOnDesktop(const QString& what, const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // An address without a scheme is refused too, because its scheme is empty. The host test stops
    // text that has the right scheme but names no server.
    if (!url.isValid() || (scheme != u"https" && scheme != u"http") || url.host().isEmpty()) {
        MessageDlg(QStringLiteral("The address given for %1 is not a web page and was not opened: %2")
                       .arg(what, address.trimmed()),
                   mtError, mbOK);
        return false;
    }
    if (Open(url))
        return true;
    MessageDlg(PageNotShownText(what, address.trimmed()), mtInformation, mbOK);
    return false;
}
