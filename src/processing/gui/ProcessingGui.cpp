#include "processing/gui/ProcessingGui.h"

#include "platform/ui/DialogService.h"
#include "processing/CustomMsgDlg.h"
#include "processing/gui/uBackoutDialog.h"
#include "processing/gui/uInquiryProgress.h"
#include "processing/gui/udlgInvConfirm.h"
#include "processing/gui/udlgOwnNameChange.h"
#include "processing/udmProcessImported.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <memory>

namespace
{

QMessageBox::Icon iconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

// The standard text of a button that was given no caption.
QString standardText(TMsgDlgBtn kind)
{
    switch (kind) {
    case mbYes:
        return QStringLiteral("&Yes");
    case mbNo:
        return QStringLiteral("&No");
    case mbOK:
        return QStringLiteral("OK");
    case mbCancel:
        return QStringLiteral("Cancel");
    case mbAbort:
        return QStringLiteral("&Abort");
    case mbRetry:
        return QStringLiteral("&Retry");
    case mbIgnore:
        return QStringLiteral("&Ignore");
    case mbAll:
        return QStringLiteral("&All");
    case mbNoToAll:
        return QStringLiteral("N&o to All");
    case mbYesToAll:
        return QStringLiteral("Yes to &All");
    case mbHelp:
        return QStringLiteral("&Help");
    case mbClose:
        return QStringLiteral("&Close");
    }
    return {};
}

// The progress window of the validation pass over imported deals; it appears only when the run takes long enough
// to be worth watching. (Inquiry sends have their own, with Cancel: uInquiryProgress.)
class TProgressWindow
{
public:

    void Show(const QString& caption, int maximum)
    {
        m_dialog = std::make_unique<QProgressDialog>(caption, QString(), 0, maximum, QApplication::activeWindow());
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(1000);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setValue(0);
    }
    void Position(int position)
    {
        if (m_dialog)
            m_dialog->setValue(position);
    }
    void Hide() { m_dialog.reset(); }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace

int ShowCustomMsgDlg(const TMessageBoxRequest& request, const QStringList& captions)
{
    QMessageBox box(iconOf(request.type),
                    request.caption.isEmpty() ? TDialogService::DefaultCaption(request.type) : request.caption,
                    request.text, QMessageBox::NoButton, request.parent);
    box.setLayoutDirection(Qt::LeftToRight);
    QList<QPair<QAbstractButton*, int>> results;
    qsizetype next = 0;
    for (TMsgDlgBtn kind : CustomMsgDlgButtonOrder()) {
        if (!request.buttons.testFlag(kind))
            continue;
        const QString text = next < captions.size() ? captions[next++] : standardText(kind);
        QPushButton* button = box.addButton(text, kind == mbCancel || kind == mbNo ? QMessageBox::RejectRole
                                                                                   : QMessageBox::AcceptRole);
        results.append({button, ModalResultOf(kind)});
    }
    const int scripted = ExecModal(box);
    for (const auto& [button, result] : results)
        if (box.clickedButton() == button)
            return result;
    // A scripted run answers without a click.
    return box.clickedButton() == nullptr ? scripted : mrCancel;
}

void InstallProcessingGui()
{
    SetInventoryDialogs({RunNameChange, RunInventoryConfirm});
    SetCustomMsgDlgPresenter(ShowCustomMsgDlg);
    RegisterBackoutDialog();
    RegisterInquiryProgress();
    static TProgressWindow importWindow;
    SetImportProgress({[](const QString& caption, int maximum) { importWindow.Show(caption, maximum); },
                       [](int position) { importWindow.Position(position); }, [] { importWindow.Hide(); }});
}
