#pragma once
// Files the program saved and web pages it was given are handed to the desktop to show. Where nothing on the
// workstation takes them, the clerk is told in one plain sentence where the file was saved or what the page's
// address is, instead of the click seeming to do nothing.
#include <QString>
#include <functional>

class QUrl;

using TDesktopOpener = std::function<bool(const QUrl&)>;

// The desktop's opener (QDesktopServices) unless another was set; an empty opener puts the desktop's back.
void SetDesktopOpener(TDesktopOpener opener);

// The sentences the clerk reads when nothing showed the file or the page.
QString FileNotShownText(const QString& fileName);
QString PageNotShownText(const QString& what, const QString& address);

// Each returns whether the desktop showed it; when not, the sentence above is shown in an information box. An
// address that is not an http or https page is not handed on at all; an error box names it.
bool ShowFileOnDesktop(const QString& fileName);
bool ShowPageOnDesktop(const QString& what, const QString& address);
