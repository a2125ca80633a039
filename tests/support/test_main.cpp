// Test main shared by every suite: a Qt application object on the offscreen platform unless the caller
// chose a display, so that the build (which lists tests by running them) works without one.
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("XOQKYX-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    // A message box that no test answered fails that test at once instead of waiting for a click.
    TDialogService::Instance().SetUnansweredHandler([](const QString& description) {
        ADD_FAILURE() << "unanswered dialog: " << description.toStdString();
    });
    return RUN_ALL_TESTS();
}
