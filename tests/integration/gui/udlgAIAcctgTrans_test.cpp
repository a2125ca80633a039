// The "Accounting Interface" dialog: it runs its job once when shown and lets the clerk close it only after.
#include "integration/AcctFixture.h"
#include "integration/gui/udlgAIAcctgTrans.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{
// Accepts table sends and counts them; a return of 0 is success, as the closing message of the
// test shows. The other two calls return 1, so a job that strayed into fetching or posting would
// meet a failure.
struct CountingHost : IAcctHost {
    int sends = 0;
    int SendAcctTable(const QString&, const QString&, const QString&, QString&) override
    {
        ++sends;
        return 0;
    }
    int GetAcctTable(const QString&, const QString&, const QString&, QString& error) override
    {
        error = QStringLiteral("NOT ON FILE");
        return 1;
    }
    int GeneratePosting(const QString&, const QString&, const QString&, const QStringList&, QString&) override
    {
        return 1;
    }
};
} // namespace

TEST(dlgAIAcctgTrans, RunsItsJobOnceWhenShown)
{
    accttest::AcctFixture f;
    TdmdAI data(f.env());
    accttest::AcctFixture::GiveTemplate(data);
    CountingHost host;
    // The context holds plain pointers to data and host, so both are declared before the run and
    // the dialog and outlive them.
    TAIRunContext context;
    context.Data = &data;
    context.Host = &host;
    context.ExchangePath = f.dir.path();
    TAIAcctgTrans run(context);
    run.AcctInterfaceProcessType = aiSend;
    run.bForceResync = true;
    run.bIsOvernight = true; // no boxes in this test
    TdlgAIAcctgTrans dialog(run);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ADP Accounting Interface"));
    EXPECT_FALSE(dialog.btnOK->isEnabled());
    dialog.show();
    QElapsedTimer clock;
    clock.start();
    // The job finishes through the event loop, so the test pumps events until OK is enabled, and
    // gives up after 5 seconds rather than hang.
    while (!dialog.btnOK->isEnabled() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(dialog.btnOK->isEnabled());
    EXPECT_EQ(host.sends, 4);
    EXPECT_EQ(dialog.CommPanel->text(), QStringLiteral("Successfully Sent Posting Template Detail"));
    dialog.hide();
    dialog.show(); // shown again: the job does not run twice
    // Gives a second start, if one were queued by show(), time to run before the count is
    // compared.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(host.sends, 4);
}
