// The program's data modules are handed the services of the modules made before them: the action hub's reports
// window asks the agreement lists of the session module it was given, and says so when it was given none.
#include "datamodules/StandardDataModules.h"
#include "framework/cServices.h"
#include "platform/ui/DialogService.h"
#include "screens/udmdHub.h"

#include <QAction>
#include <QWidget>
#include <gtest/gtest.h>

namespace
{

class AgreementSession : public TDataModule, public IAgreementLists
{
public:
    AgreementSession() : TDataModule(QStringLiteral("dmdParent")) {}
    std::optional<QList<TAgreementAcceptance>> confidAgreementList(const TAgreementListQuery&, QString*) override
    {
        return QList<TAgreementAcceptance>{};
    }
    std::optional<QList<TAgreementAcceptance>> nmvtisAgreementList(const TAgreementListQuery& query, QString*) override
    {
        asked << query.contractRev;
        return QList<TAgreementAcceptance>{};
    }
    QStringList asked;
};

} // namespace

TEST(StandardDataModulesTest, TheHubsReportsWindowAsksTheAgreementListsOfTheSessionModule)
{
    const struct {
        const char* built; // the module the lookup finds, if any
        bool asked;
    } cases[] = {{"dmdParent", true}, {"dmdPIM", false}, {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.built ? c.built : "no lookup");
        AgreementSession session;
        TBuiltModule built;
        if (c.built != nullptr)
            built = [&session, &c](const QString& name) -> TDataModule* {
                return name == QLatin1String(c.built) ? &session : nullptr;
            };
        const std::unique_ptr<TDataModule> module = CreateStandardDataModule(QStringLiteral("dmdHub"), false, built);
        auto* hub = dynamic_cast<TdmdXOQHub*>(module.get());
        ASSERT_NE(hub, nullptr);
        const std::unique_ptr<QWidget> form(hub->OpenScreen(QStringLiteral("actShowReports")));
        ASSERT_NE(form, nullptr);
        auto* action = form->findChild<QAction*>(QStringLiteral("actNMVTISAgreement"));
        ASSERT_NE(action, nullptr);
        TDialogService::Instance().Reset();
        if (!c.asked)
            TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("The agreement service is not available."));
        action->trigger();
        EXPECT_EQ(session.asked, c.asked ? QStringList{QStringLiteral("3.0")} : QStringList{});
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    }
}
