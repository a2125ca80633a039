// The inventory command: inventory is kept by the host, and the companion program starts only where one that
// runs here is installed. Without it the clerk reads one plain sentence; no token is asked for and no start of a
// Windows program is tried.
#include "InventoryCommand.h"

#include "support/ShownBoxes.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace
{

struct Calls {
    int launches = 0;
    QStringList started;
};

TInventoryCommand Command(const QString& folder, Calls& calls, bool startWorks = true)
{
    TInventoryCommand command;
    command.HasCompany = [] { return true; };
    command.ProgramFolder = folder;
    command.Launch = [&calls]() -> std::optional<TPlojLaunch> {
        ++calls.launches;
        TPlojLaunch launch;
        launch.program = QStringLiteral("C:/XOQ/PLOJ/PLOJ.EXE");
        launch.token = QStringLiteral("TOKEN");
        return launch;
    };
    command.Start = [&calls, startWorks](const TPlojLaunch& launch) {
        calls.started << launch.program;
        return startWorks;
    };
    return command;
}

} // namespace

TEST(InventoryCommand, WithoutAnInstalledProgramTheClerkIsToldInventoryIsKeptByTheHost)
{
    kyxtest::ScratchDir scratch;
    // The Windows installation's program file copied over: there, but nothing this system can run.
    const QString windowsProgram = scratch.write(QStringLiteral("windows/PLOJ/PLOJ.EXE"), "MZ\x90");
    QFile::setPermissions(windowsProgram, QFile::ReadOwner | QFile::WriteOwner);
    for (const QString& folder : {scratch.file(QStringLiteral("empty")), scratch.file(QStringLiteral("windows"))}) {
        kyxtest::ShownBoxes boxes;
        Calls calls;
        EXPECT_EQ(Command(folder, calls).Run(), TInventoryOutcome::KeptByHost) << qPrintable(folder);
        EXPECT_EQ(boxes.Texts(), QStringList{InventoryKeptByHostText()});
        EXPECT_FALSE(boxes.Texts().join(u' ').contains(QStringLiteral("Unable to start")));
        EXPECT_EQ(calls.launches, 0); // no host token handed out
        EXPECT_TRUE(calls.started.isEmpty());
    }
    EXPECT_TRUE(InventoryKeptByHostText().contains(QStringLiteral("kept by the host")));
}

TEST(InventoryCommand, AnInstalledProgramStartsWhateverTheCaseOfItsName)
{
    kyxtest::ScratchDir scratch;
    const QString program = scratch.write(QStringLiteral("prog/ploj/Ploj.exe"), "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    kyxtest::ShownBoxes boxes;
    Calls calls;
    EXPECT_EQ(Command(scratch.file(QStringLiteral("prog")), calls).Run(), TInventoryOutcome::Started);
    EXPECT_EQ(calls.started, QStringList{program});
    EXPECT_TRUE(boxes.Texts().isEmpty());

    Calls failing;
    EXPECT_EQ(Command(scratch.file(QStringLiteral("prog")), failing, false).Run(), TInventoryOutcome::StartFailed);
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts().first().startsWith(QStringLiteral("Unable to start")));

    TInventoryCommand noCompany = Command(scratch.file(QStringLiteral("prog")), calls);
    noCompany.HasCompany = [] { return false; };
    EXPECT_EQ(noCompany.Run(), TInventoryOutcome::NoCompany);
}
