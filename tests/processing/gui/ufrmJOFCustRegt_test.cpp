// The form "JOF Customer Information" signing on at the simulated Jof service: the link is made and the form
// closes; a service that is down is told and the form stays open for another try.
#include "../../hostsim/HostSimProcess.h"
#include "platform/pelkrin/Pelkrin.h"
#include "platform/ui/DialogService.h"
#include "platform/vantrel/Vantrel.h"
#include "processing/gui/ufrmJOFCustRegt.h"
#include "processing/webservice/HostCredentials.h"
#include "processing/webservice/upmAuthenticationWS.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

using namespace kyx;
using kyxtest::HostSimProcess;

namespace
{

const QString Version = QStringLiteral("1.0.0.1");

// Runs the form against a simulated host in a process of its own. The form's link functions lead
// to a real gateway, so a click on Link passes through the form, the gateway and the web client to
// the simulator.
class JofForm : public ::testing::Test
{
protected:
    JofForm()
        : sim({QStringLiteral("--web-port-file"), dir.file(QStringLiteral("web.port"))}), host(sim.config()),
          credentials(host)
    {
        // The simulator writes its port to a file once it runs, so the address cannot be built
        // before that file has been read.
        baseUrl = QStringLiteral("http://127.0.0.1:") + HostSimProcess::waitForPortFile(dir.file(QStringLiteral("web.port")));
        web.configure({baseUrl, 2000});
        TDialogService::Instance().Reset();
        // The sign-on comes before the form is used, because the gateway's requests carry the
        // ticket of this host session.
        EXPECT_TRUE(host.VantrelPreAuthenticate(QStringLiteral("DEMO01"), QStringLiteral("CLERK1"),
                                                QStringLiteral("demo"), Version, {}));
        cache.ResetValues(Version, QStringLiteral("CLERK1"), QStringLiteral("PA"), QStringLiteral("DEMO01"), {}, 0,
                          {}, QStringLiteral("demo"), {});
        form.Link.NewParams = [this] { return gateway.NewJOFParams(); };
        form.Link.SignOn = [this](TJOFParams& p) {
            // The parameters are copied before the call, so the tests see the request as the form
            // handed it over, even when the call fails.
            sent = p;
            gateway.SSOInJOFCall(p);
        };
        form.Link.Context = [] {
            TJofLinkContext c;
            c.UserId = QStringLiteral("CLERK1");
            c.StateCode = QStringLiteral("PA");
            c.XOQCode = QStringLiteral("DEMO01");
            c.Region = QStringLiteral("TEST");
            c.DefaultEnterpriseId = QStringLiteral("DEFENT");
            return c;
        };
        form.edtCmpName->setText(QStringLiteral("Acme Motors"));
        form.edtUsername->setText(QStringLiteral("jdoe"));
        form.edtPassword->setText(QStringLiteral("secret"));
    }
    ~JofForm() override { TDialogService::Instance().Reset(); }

    // Members are built in this order and destroyed in reverse. The directory must exist before
    // the simulator is given a path in it, the cache reference needs the gateway, and the form
    // must go before the gateway it uses.
    kyxtest::ScratchDir dir;
    HostSimProcess sim;
    Vantrel host;
    VantrelCredentials credentials;
    QString baseUrl;
    Pelkrin web;
    TWebServiceGateway gateway{web, credentials};
    TCacheValues& cache = gateway.Cache();
    TfrmJOFCustRegt form{nullptr, nullptr, gateway};
    TJOFParams sent;
};

TEST_F(JofForm, LinkIsEstablishedAndTheFormCloses)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("JOF Customer Information"));
    EXPECT_EQ(form.edtPassword->echoMode(), QLineEdit::Password);
    form.show();
    // Queued before the click, because the click makes the whole call and shows its message before
    // it returns.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Linkage has been established!"));
    form.btnLink->click();
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(sent.FDMS, QStringLiteral("Gen"));
    EXPECT_EQ(sent.FStoreId, QStringLiteral("DEMO01"));
    EXPECT_EQ(sent.FTestRegion, QStringLiteral("1"));
    EXPECT_FALSE(sent.FVantrelTicket.isEmpty()); // the gateway's credentials went with the request
}

TEST_F(JofForm, ServiceDownIsToldAndTheFormStaysOpen)
{
    // A second client asks the simulator to act as if it were down, so the form's own client is
    // left as it was.
    Pelkrin control({baseUrl, 2000});
    ASSERT_TRUE(control
                    .post(QStringLiteral("control/fault"),
                          {{QStringLiteral("Mode"), QStringLiteral("down")}, {QStringLiteral("Count"), QStringLiteral("5")}},
                          TWebHead{})
                    .result.ok);
    form.show();
    // Two answers without an expected text are queued and the rest is not counted, so the failure
    // may be told in one box or two.
    TDialogService::Instance().QueueAnswer(mrOk);
    TDialogService::Instance().QueueAnswer(mrOk);
    form.btnLink->click();
    // Without this check an empty record would let the loop below pass with nothing compared.
    ASSERT_FALSE(TDialogService::Instance().Shown().isEmpty());
    for (const TDialogRecord& shown : TDialogService::Instance().Shown())
        EXPECT_NE(shown.text, QStringLiteral("Linkage has been established!"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST_F(JofForm, CancelSendsNothing)
{
    form.show();
    form.btnCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // The copy is made inside SignOn, so an empty user name shows that Cancel did not get that
    // far, although the form's fields were filled.
    EXPECT_TRUE(sent.FJofUserName.isEmpty());
    EXPECT_TRUE(TDialogService::Instance().Shown().isEmpty());
}

} // namespace
