/*
 * Supplies the windows of transaction processing as functions that other modules call.
 * FillProcessingWindows() enters the dialogs in the caller's table, while
 * ImportValidationProgress() returns three callbacks around one progress window, meant to be
 * called in the order show, position, hide. ShowCustomMsgDlg() builds its box anew for each call
 * and turns the clicked button into a modal result.
 */
#include "processing/gui/ProcessingGui.h"

#include "framework/gui/WidgetDialogPresenter.h"
#include "platform/ui/DialogService.h"
#include "processing/gui/uBackoutDialog.h"
#include "processing/gui/uInquiryProgress.h"
#include "processing/gui/udlgInvConfirm.h"
#include "processing/gui/udlgOwnNameChange.h"
#include "processing/lookups/udmProcessImported.h"
#include "processing/records/CustomMsgDlg.h"
#include "processing/records/ProcessWindows.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <memory>

namespace
{

// The progress window of the validation pass over imported deals; it appears only when the run takes long enough
// to be worth watching. (Inquiry sends have their own, with Cancel: uInquiryProgress.)
class TProgressWindow
{
public:
    void Show(const QString& caption, int maximum)
    {
        // The null label leaves out the cancel button. A repeated Show() replaces the earlier
        // dialog.
        m_dialog = std::make_unique<QProgressDialog>(caption, QString(), 0, maximum, QApplication::activeWindow());
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(1000);
        // With these two left on, the dialog would reset and close itself at the maximum; off, it
        // stays until Hide().
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setValue(0);
    }
    // Does nothing before Show() or after Hide(). As the dialog is modal, setValue() also
    // processes events, so other handlers may run inside this call.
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
    QMessageBox box(MsgDlgIcon(request.type),
                    request.caption.isEmpty() ? TDialogService::DefaultCaption(request.type) : request.caption,
                    request.text, QMessageBox::NoButton, request.parent);
    box.setLayoutDirection(Qt::LeftToRight);
    QList<QPair<QAbstractButton*, int>> results;
    qsizetype next = 0;
    for (TMsgDlgBtn kind : CustomMsgDlgButtonOrder()) {
        if (!request.buttons.testFlag(kind))
            continue;
        // Captions are used up only by requested buttons: with two buttons and one caption, the
        // first gets the caption and the second its default text.
        const QString text = next < captions.size() ? captions[next++] : MsgDlgButtonText(kind);
        // A sole button with the reject role also answers Escape and the closing of the box.
        QPushButton* button = box.addButton(text, kind == mbCancel || kind == mbNo ? QMessageBox::RejectRole
                                                                                   : QMessageBox::AcceptRole);
        results.append({button, ModalResultOf(kind)});
    }
    const int scripted = ExecModal(box);
    // A button added by its text has no standard result code, so the result is found through the
    // pairs collected above.
    for (const auto& [button, result] : results)
        if (box.clickedButton() == button)
            return result;
    // A scripted run answers without a click.
    return box.clickedButton() == nullptr ? scripted : mrCancel;
}

void FillProcessingWindows(TProcessWindows& windows)
{
    windows.Inventory = {RunNameChange, RunInventoryConfirm};
    windows.CaptionedBox = ShowCustomMsgDlg;
    windows.Backout = RunBackoutDialog;
    BindInquiryProgress(windows.Inquiry);
}

TImportProgress ImportValidationProgress()
{
    // The three callbacks share ownership, so the window object lives as long as a copy of one of
    // them; each call here makes a separate window.
    auto window = std::make_shared<TProgressWindow>();
    return {[window](const QString& caption, int maximum) { window->Show(caption, maximum); },
            [window](int position) { window->Position(position); }, [window] { window->Hide(); }};
}
