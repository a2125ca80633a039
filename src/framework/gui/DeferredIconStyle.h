#pragma once
// The application's style: the platform's own, except that the menu bar's and tool bars' extension buttons
// (shown only when their items do not fit) get their arrow when it is first drawn, not when the bar is made.
//
// Qt reads those arrows from image files as each menu bar is made; the first image read looks through, and
// loads, every image-format plug-in of the system (GIF, ICO, JPEG and their libraries): milliseconds of every
// start for a button that is hidden unless the window is made narrower than its menu. Every other standard
// icon, and the arrow itself when it shows, come from the platform's style unchanged.
#include <QProxyStyle>

class TDeferredIconStyle : public QProxyStyle
{
public:
    // Wraps the style named `key` (the one the application would use).
    explicit TDeferredIconStyle(const QString& key);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Makes TDeferredIconStyle the application's style, wrapping the one it has (its platform default or the one
// chosen with -style or QT_STYLE_OVERRIDE). Call before the first window is made.
void InstallDeferredIconStyle();
