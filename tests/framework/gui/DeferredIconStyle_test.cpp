// The application's style: the bars' extension arrows are read when first drawn, and look as the platform's.
#include "framework/gui/DeferredIconStyle.h"

#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QStyleFactory>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// Both sides go through one pixel format because QImage's equality compares the format as well as
// the pixels.
QImage Drawn(const QIcon& icon, int side)
{
    return icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Each icon is compared with the one from a plain Fusion style made directly by the factory. The
// last two are not extension arrows, so they check that the other icons come through the wrapping
// style unchanged.
TEST(DeferredIconStyle, TheExtensionArrowsAndEveryOtherIconLookAsThePlatformStyles)
{
    const std::unique_ptr<QStyle> platform(QStyleFactory::create(QStringLiteral("Fusion")));
    const TDeferredIconStyle style(QStringLiteral("Fusion"));
    for (const QStyle::StandardPixmap icon :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_DialogOkButton, QStyle::SP_ArrowBack}) {
        const QIcon mine = style.standardIcon(icon);
        const QIcon theirs = platform->standardIcon(icon);
        EXPECT_FALSE(mine.isNull()) << icon;
        for (const int side : {8, 16, 32}) {
            const QImage expected = Drawn(theirs, side);
            // Two null images compare equal, so without this stop the next check could pass with
            // nothing drawn at all.
            ASSERT_FALSE(expected.isNull()) << icon;
            EXPECT_EQ(Drawn(mine, side), expected) << "icon " << icon << " at " << side;
            EXPECT_EQ(mine.actualSize(QSize(side, side)), theirs.actualSize(QSize(side, side))) << icon;
        }
        // A copy of the icon draws the same.
        const QIcon copy = mine;
        EXPECT_EQ(Drawn(copy, 16), Drawn(theirs, 16)) << icon;
    }
}

TEST(DeferredIconStyle, InstalledOnceItWrapsTheApplicationsOwnStyle)
{
    // Read before the installation, since afterwards the application's style is the wrapper. The
    // name serves twice: to check the wrapped base style, and to create a fresh platform style to
    // compare the arrow with.
    const QString before = QApplication::style()->name();
    InstallDeferredIconStyle();
    auto* installed = dynamic_cast<TDeferredIconStyle*>(QApplication::style());
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->baseStyle()->name(), before);
    // The second call must leave the same object in place; wrapping the wrapper would change the
    // pointer.
    InstallDeferredIconStyle();
    EXPECT_EQ(QApplication::style(), installed);
    // A menu bar made under it has an extension button whose arrow is the platform's.
    QMenuBar bar;
    const QToolButton* extension = bar.findChild<QToolButton*>();
    ASSERT_NE(extension, nullptr);
    const std::unique_ptr<QStyle> platform(QStyleFactory::create(before));
    EXPECT_EQ(Drawn(extension->icon(), 16),
              Drawn(platform->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), 16));
}
