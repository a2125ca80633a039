/*
 * Gathers what the options dialog and the first-run wizard need from the running program into one
 * TOptionsHost: pointers, callbacks and page factories. ShowProgramOptions and RunProgramWelcome
 * each build a fresh host through ProgramOptionsHost and run their dialog modally over it. An
 * integration page comes about in two stages: the factory gives an empty TLazyPage, whose first
 * show builds a TOwningPage with a data module and the frame that edits it. The callbacks keep
 * plain pointers to the application object, dictionary and gateway, so those must outlive the
 * dialogs, while the main window is looked up through its link at each call.
 */
#include "OptionsHost.h"

#include "Lib/ddv/uDMDDV.h"
#include "Lib/dictionary/uDMDataDictionary.h"
#include "MainWindow.h"
#include "admin/gui/udlgPassword.h"
#include "admin/gui/udlgWelcome.h"
#include "admin/gui/ufrmOptions.h"
#include "framework/cCustomKyxAppl.h"
#include "integration/AIProgram.h"
#include "integration/gui/udlgAIAcctgTrans.h"
#include "integration/gui/ufraAIOptions.h"
#include "integration/gui/ufraAWSOptions.h"
#include "integration/gui/udlgAWSRecover.h"
#include "integration/gui/ufrmAIPostTmplt.h"
#include "integration/gui/ufrmAIPostTmpltDef.h"
#include "platform/ui/DialogService.h"
#include "platform/vantrel/Vantrel.h"
#include "screens/maint/ufraCompany.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <exception>
#include <memory>

namespace
{

// A page whose content is made the first time it shows: making it may create the tables it edits, which only
// the clerk's visit to the page should cause.
class TLazyPage : public QWidget
{
public:
    TLazyPage(std::function<QWidget*(QWidget*)> make, QWidget* parent) : QWidget(parent), m_make(std::move(make))
    {
        // The layout has to exist before the first show, because showEvent adds the content
        // through layout() without a check.
        new QVBoxLayout(this);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        if (m_make) {
            // The maker is taken out and the member emptied before it runs, so a show event that
            // arrives meanwhile, or any later one, does not build a second content. This also
            // means that a maker that throws is not tried again: the clerk sees the error once and
            // this page stays empty.
            auto make = std::move(m_make);
            m_make = {};
            try {
                layout()->addWidget(make(this));
            } catch (const std::exception& e) {
                MessageDlg(QString::fromLocal8Bit(e.what()), mtError, mbOK);
            }
        }
        QWidget::showEvent(event);
    }

private:
    std::function<QWidget*(QWidget*)> m_make;
};

// A frame together with the data module it edits.
template <class Data> class TOwningPage : public QWidget
{
public:
    TOwningPage(std::unique_ptr<Data> owned, QWidget* parent) : QWidget(parent), data(std::move(owned))
    {
        new QVBoxLayout(this);
        layout()->setContentsMargins(0, 0, 0, 0);
    }
    // C++ destroys the members before the QWidget base, and that base is what normally deletes
    // child widgets. Left to it, the frame would outlive the data module it refers to, so the
    // children are deleted here by hand.
    ~TOwningPage() override
    {
        // The frame goes first: it may still reach the data module while it goes.
        qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    }
    std::unique_ptr<Data> data;
};

bool AskAccessCode(TCustomKYXApplication* app)
{
    // Without an application object the answer is no and no dialog opens; any dialog result other
    // than 1 also counts as refused.
    return app != nullptr && OpenPasswordDialog(app->StateCode(), QApplication::activeWindow()) == 1;
}

void RefreshAccountingButton(TCustomKYXApplication* app, const TMainWindowLink& mainWindow,
                             const TdmDataDictionary* dictionary)
{
    TfrmParent* main = mainWindow.Get();
    if (main == nullptr)
        return;
    // Stays false when the accounting data cannot be read, so a failure switches the button off
    // instead of reaching the caller.
    bool enabled = false;
    try {
        enabled = TdmdAI(ProgramAIEnvironment(app, dictionary)).GetEnabled();
    } catch (const std::exception&) {
    }
    main->EnableNavButton(QStringLiteral("Accounting"), enabled);
}

void InterfacesOff(TCustomKYXApplication* app, const TdmDataDictionary* dictionary)
{
    try {
        TdmdAI data(ProgramAIEnvironment(app, dictionary));
        // A table that does not exist is passed over, not created. An existing but empty one gets
        // a row with Enabled false, and otherwise the first row is changed.
        for (const QString& table : {TdmdAI::AdpAcctgIntrfc, TdmdAI::RrAcctgIntrfc}) {
            if (!data.TableExists(table))
                continue;
            const QList<TAIRow> rows = data.Rows(table);
            if (rows.isEmpty())
                data.Append(table, {{QStringLiteral("Enabled"), false}});
            else
                data.Update(table, rows.first().RowId, {{QStringLiteral("Enabled"), false}});
        }
    } catch (const std::exception& e) {
        if (app != nullptr)
            app->LogError(QString::fromLocal8Bit(e.what()), QStringLiteral("Options"));
    }
}

QWidget* WebSuitePage(TCustomKYXApplication* app, const TdmDataDictionary* dictionary, QWidget* parent)
{
    // The page takes ownership of the data module before the frame is made, since the frame is
    // handed a reference to it.
    auto* page = new TOwningPage<TdmdAWS>(
        std::make_unique<TdmdAWS>(ProgramWebSuiteEnvironment(app, dictionary)), parent);
    page->layout()->addWidget(new TfraAWSOptions(*page->data, page));
    return page;
}

QWidget* AccountingPage(TfraAIOptions::Kind kind, TCustomKYXApplication* app, const TMainWindowLink& mainWindow,
                        const TdmDataDictionary* dictionary, TWebServiceGateway* webServices, QWidget* parent)
{
    auto* page = new TOwningPage<TdmdAI>(
        std::make_unique<TdmdAI>(ProgramAIEnvironment(app, dictionary)), parent);
    TAIOptionsLinks links;
    links.askAccessCode = [app] { return AskAccessCode(app); };
    links.refreshAccountingButton = [app, mainWindow, dictionary] {
        RefreshAccountingButton(app, mainWindow, dictionary);
    };
    // Both editors work on the page's own data module, the same one the frame edits. For example,
    // definitions false on a page of kind Rr opens the posting templates with TDms::Rr.
    links.openEditor = [page, kind](bool definitions) {
        if (definitions)
            EditPostingTemplateDefinitions(*page->data, page);
        else
            EditPostingTemplates(*page->data, kind == TfraAIOptions::Kind::Adp ? kyx::ai::TDms::Adp : kyx::ai::TDms::Rr,
                                 page);
    };
    links.run = [app, page, dictionary, webServices](TAcctInterfaceProcessType job) {
        RunAccountingInterface(app, dictionary, webServices, job, job == aiSend, QString(), page);
    };
    page->layout()->addWidget(new TfraAIOptions(kind, *page->data, links, page));
    return page;
}

std::function<QWidget*(QWidget*)> Lazy(std::function<QWidget*(QWidget*)> make)
{
    // The maker is captured by value, so each call of the factory gives a new page with its own
    // copy, and nothing is built until that page shows.
    return [make](QWidget* parent) { return new TLazyPage(make, parent); };
}

} // namespace

TOptionsHost ProgramOptionsHost(TCustomKYXApplication* app, const TMainWindowLink& mainWindow,
                                const TdmDataDictionary* dictionary, const TdmDDV* ddv, const TKYXPrinters* printers,
                                TWebServiceGateway* webServices)
{
    TOptionsHost host;
    host.app = app;
    host.session = DatabaseSessionOf(app);
    host.codeLists = ddv != nullptr ? &ddv->CDVComboItems : nullptr;
    host.printers = printers;
    host.askAccessCode = [app] { return AskAccessCode(app); };
    host.refreshAccountingButton = [app, mainWindow, dictionary] {
        RefreshAccountingButton(app, mainWindow, dictionary);
    };
    host.interfacesOff = [app, dictionary] { InterfacesOff(app, dictionary); };
    // The window is looked up when the callback runs, not when the host is built; with no window
    // by then, nothing happens.
    host.enableMaintenanceMenu = [mainWindow] {
        if (TfrmParent* main = mainWindow.Get())
            main->EnableMaintenanceMenu();
    };
    // The integration pages edit the current company's tables: without a company there are none.
    if (app != nullptr && app->HasCompany() && host.session != nullptr) {
        // These three factories stay unset when the condition fails.
        host.webSuitePage = Lazy([app, dictionary](QWidget* parent) { return WebSuitePage(app, dictionary, parent); });
        host.adpPage = Lazy([app, mainWindow, dictionary, webServices](QWidget* parent) {
            return AccountingPage(TfraAIOptions::Kind::Adp, app, mainWindow, dictionary, webServices, parent);
        });
        host.rrPage = Lazy([app, mainWindow, dictionary, webServices](QWidget* parent) {
            return AccountingPage(TfraAIOptions::Kind::Rr, app, mainWindow, dictionary, webServices, parent);
        });
    }
    return host;
}

bool ShowProgramOptions(TCustomKYXApplication* app, IReportService* reports, const TMainWindowLink& mainWindow,
                        const TdmDataDictionary* dictionary, const TdmDDV* ddv, const TKYXPrinters* printers,
                        TWebServiceGateway* webServices)
{
    TfrmOptions dialog(ProgramOptionsHost(app, mainWindow, dictionary, ddv, printers, webServices), reports,
                       QApplication::activeWindow());
    // A cancelled dialog returns here, before any open list is relabelled.
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    // An open registration list names its import command after the import chosen.
    const bool direct = dialog.fraOptions->chkDirectImport->isChecked();
    // The lists are found by object name at any depth under the main window. With the direct
    // import box ticked, each one's actImport reads "Direct Import", otherwise "&Get Deals".
    if (TfrmParent* main = mainWindow.Get())
        for (QWidget* list : main->findChildren<QWidget*>(QStringLiteral("frmRegtList")))
            if (auto* import = list->findChild<QAction*>(QStringLiteral("actImport")))
                import->setIconText(direct ? QStringLiteral("Direct Import") : QStringLiteral("&Get Deals"));
    return true;
}

bool RunProgramWelcome(TCustomKYXApplication* app, const TMainWindowLink& mainWindow,
                       const TdmDataDictionary* dictionary, TdmDDV* ddv, const TKYXPrinters* printers,
                       TWebServiceGateway* webServices)
{
    TdlgWelcome dialog(
        ProgramOptionsHost(app, mainWindow, dictionary, ddv, printers, webServices),
        [] { kyx::vantrel().VantrelConfiguration(); }, ddv, QApplication::activeWindow());
    // The gateway is handed over before Execute, so the company frame has it while the wizard
    // runs; the frame may be absent.
    if (dialog.fraCompany != nullptr)
        dialog.fraCompany->WebServices = webServices;
    return dialog.Execute() == 1;
}
