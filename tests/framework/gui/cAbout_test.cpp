// The about box and the splash: one form, shown modally or not, and the splash's own end.
#include "framework/gui/cAbout.h"

#include "platform/ui/DialogService.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <thread>
#include <gtest/gtest.h>

namespace
{
TAboutInfo Info()
{
    TAboutInfo info;
    info.shortName = QStringLiteral("PA KYX");
    info.longName = QStringLiteral("XOQ Pennsylvania KYX");
    info.version = QStringLiteral("Version 8.1.0");
    info.credits = {QStringLiteral("Powered by us")};
    return info;
}
QImage Picture(const TfrmAbout& form)
{
    const QLabel* picture = form.findChild<QLabel*>(QStringLiteral("imgMain"));
    return picture != nullptr ? picture->pixmap().toImage() : QImage();
}

// Whether the name is drawn across the picture: white pixels on its row.
bool NameDrawn(const QImage& picture)
{
    int light = 0;
    for (int x = 0; x < picture.width(); ++x)
        light += picture.pixelColor(x, picture.height() / 2 - 30).red() > 200 ? 1 : 0;
    return light > 0;
}

} // namespace

TEST(About, TheAboutBoxHasItsButtonTheSplashNone)
{
    TfrmAbout about(Info(), true);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About XOQ Pennsylvania KYX"));
    EXPECT_FALSE(about.OkButton()->isHidden());
    EXPECT_EQ(about.LabelText(QStringLiteral("lblVersion")), QStringLiteral("Version 8.1.0"));
    EXPECT_EQ(about.LabelText(QStringLiteral("lblMachineID")), QStringLiteral("General Release"));
    EXPECT_TRUE(about.Credits()->Running());

    TSplashForm splash(Info());
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Loading XOQ Pennsylvania KYX"));
    EXPECT_TRUE(splash.OkButton()->isHidden());
}

// The about box is a modal dialog of the dialog service: a test closes it with a queued answer, and one left
// unanswered fails the test instead of waiting for OK.
TEST(About, TheAboutBoxIsClosedThroughTheDialogService)
{
    TDialogService& svc = TDialogService::Instance();
    svc.Reset();
    svc.QueueAnswer(mrOk, QStringLiteral("frmAbout"));
    EXPECT_TRUE(TAboutDialog().Execute());
    EXPECT_EQ(svc.PendingAnswers(), 0);
    ASSERT_EQ(svc.Shown().size(), 1);
    EXPECT_TRUE(svc.Shown().first().answered);

    TDialogService::UnansweredHandler previous = svc.SetUnansweredHandler({});
    EXPECT_THROW(TAboutDialog().Execute(), TUnansweredDialog);
    svc.SetUnansweredHandler(std::move(previous));
    svc.Reset();
}

TEST(About, TheSplashIsFreedWithinASecondOfTheMainWindowShowing)
{
    QWidget main;
    QPointer<TSplashForm> splash = new TSplashForm(Info());
    splash->show();
    bool freed = false;
    splash->CloseWhenShowing(&main, [&] {
        freed = true;
        splash->deleteLater();
    });
    // Nothing to wait for: the splash looks for the main window in this while, and must not go before it shows.
    QTest::qWait(TSplashForm::kCheckMs + 200);
    EXPECT_FALSE(freed); // the main window is not showing yet
    ASSERT_FALSE(splash.isNull());
    main.show();
    for (int waited = 0; !splash.isNull() && waited < 3 * TSplashForm::kCheckMs; waited += 50)
        QTest::qWait(50);
    EXPECT_TRUE(freed);
    EXPECT_TRUE(splash.isNull());
}

// The product picture shades from the light blue at its top to the dark blue at its bottom, row by row, across
// its whole width, with the product's name drawn over it.
TEST(About, ThePictureShadesFromLightBlueAtTheTopToDarkBlueAtTheBottom)
{
    TSplashForm splash(Info());
    const QLabel* picture = splash.findChild<QLabel*>(QStringLiteral("imgMain"));
    ASSERT_NE(picture, nullptr);
    const QImage image = picture->pixmap().toImage();
    ASSERT_EQ(image.size(), QSize(TfrmAbout::kPictureWidth, TfrmAbout::kPictureHeight));
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
               std::abs(a.blue() - b.blue()) <= 1;
    };
    EXPECT_TRUE(near(image.pixelColor(0, 0), QColor(0x3a, 0x6e, 0xa5))) << image.pixelColor(0, 0).name().toStdString();
    const QColor last = image.pixelColor(image.width() - 1, image.height() - 1);
    EXPECT_TRUE(near(last, QColor(0x0b, 0x24, 0x4a))) << last.name().toStdString();
    for (int y = 1; y < image.height(); ++y) {
        // The left edge carries no text: each row is as dark as the one above or darker.
        EXPECT_LE(image.pixelColor(0, y).blue(), image.pixelColor(0, y - 1).blue()) << "row " << y;
        EXPECT_EQ(image.pixelColor(0, y), image.pixelColor(image.width() - 1, y)) << "row " << y;
    }
    int light = 0; // the name in white over the picture
    for (int x = 0; x < image.width(); ++x)
        light += image.pixelColor(x, image.height() / 2 - 30).red() > 200 ? 1 : 0;
    EXPECT_GT(light, 0);
}

// A splash whose picture comes later shows the shading at once. The picture drawn on the worker shows once the event
// loop gets to it, pixel for pixel the one drawn in place.
TEST(About, APictureDrawnOnAWorkerShowsWhenTheEventLoopGetsToIt)
{
    const QImage inPlace = Picture(TSplashForm(Info()));
    ASSERT_TRUE(NameDrawn(inPlace));
    TSplashForm splash(Info(), true);
    const QImage shading = Picture(splash);
    ASSERT_EQ(shading.size(), inPlace.size());
    EXPECT_FALSE(NameDrawn(shading));
    EXPECT_EQ(shading.pixelColor(0, 0), inPlace.pixelColor(0, 0));
    EXPECT_EQ(shading.pixelColor(0, shading.height() - 1), inPlace.pixelColor(0, inPlace.height() - 1));

    std::thread worker;
    splash.DrawPicture([&worker](std::function<void()> job) {
        worker = std::thread(std::move(job));
        return true;
    });
    worker.join();
    EXPECT_FALSE(NameDrawn(Picture(splash))); // drawn, not yet shown: the window's thread shows it
    QCoreApplication::processEvents();
    EXPECT_EQ(Picture(splash), inPlace);
}

// Without a worker that takes the job, the picture is drawn at once.
TEST(About, APictureNoWorkerTakesIsDrawnAtOnce)
{
    const QImage inPlace = Picture(TSplashForm(Info()));
    const TWorkerRunner refusing = [](std::function<void()>) { return false; };
    for (const TWorkerRunner& runner : {TWorkerRunner(), refusing}) {
        TSplashForm splash(Info(), true);
        splash.DrawPicture(runner);
        EXPECT_EQ(Picture(splash), inPlace);
    }
}

// A splash closed before its picture is drawn takes nothing, and nothing breaks.
TEST(About, ASplashClosedBeforeItsPictureIsDrawnTakesNothing)
{
    std::function<void()> pending;
    {
        TSplashForm splash(Info(), true);
        splash.DrawPicture([&pending](std::function<void()> job) {
            pending = std::move(job);
            return true;
        });
    }
    std::thread(pending).join();
    QCoreApplication::processEvents();
    SUCCEED();
}
