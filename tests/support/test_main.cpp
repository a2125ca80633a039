// Test main shared by every suite, built three times: the engine suites run under a QCoreApplication (no display,
// no widgets); the suites that paint pages (KYX_PAINT_TEST_MAIN: fonts and QPainter need a QGuiApplication, still
// no widgets) and the widget suites (KYX_WIDGET_TEST_MAIN, a QApplication) on the offscreen platform unless the
// caller chose a display, so that the build (which lists tests by running them) works without one, with the
// widget dialog presenter registered as the program registers it. A fourth build (KYX_PROGRAM_APPLICATION_TEST_MAIN)
// is the widget main under the program's own application object.
#include "platform/ui/DialogService.h"

#ifdef KYX_WIDGET_TEST_MAIN
#include "framework/gui/WidgetDialogPresenter.h"

#ifdef KYX_PROGRAM_APPLICATION_TEST_MAIN
// The suite of the program's own application object (its exception handling in notify) runs under that object.
#include "framework/gui/ExceptionDlg.h"
using TestApplication = TKyxApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif
#elif defined(KYX_PAINT_TEST_MAIN)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include "support/EngineUse.h"
#include "support/ServerTestDatabase.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
#if defined(KYX_WIDGET_TEST_MAIN) || defined(KYX_PAINT_TEST_MAIN)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("XOQKYX-tests"));
#ifdef KYX_WIDGET_TEST_MAIN
    RegisterWidgetDialogs();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    // The engine the engine-neutral suites run on: a choice that cannot be honoured stops the run instead of
    // quietly testing the embedded files under the server's name (listing the tests, as the build does, still
    // works and makes no server database).
    if (!::testing::GTEST_FLAG(list_tests)) {
        kyxtest::TestEngine engine;
        QString engineWhy;
        if (!kyxtest::SelectedTestEngine(engine, &engineWhy) || !kyxtest::InstallTestEngine(engine, &engineWhy)) {
            std::fprintf(stderr, "%s\n", qPrintable(engineWhy));
            return 2;
        }
        if (engine.Name == u"pg")
            kyxtest::ClearServerTestDatabaseBeforeEachTest();
        if (kyxtest::EngineUseRecorded())
            kyxtest::RecordEngineUse();
    }
    // A message box that no test answered fails that test at once instead of waiting for a click.
    TDialogService::Instance().SetUnansweredHandler(
        [](const QString& description) { ADD_FAILURE() << "unanswered dialog: " << description.toStdString(); });
    const int result = RUN_ALL_TESTS();
    TDialogService::Instance().SetPresenter(nullptr);
    // The server database goes at exit, after the application object and what it held.
    return result;
}
