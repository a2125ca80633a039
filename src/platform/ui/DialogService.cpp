#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace
{

constexpr TMsgDlgBtn kButtonOrder[] = {mbYes,   mbYesToAll, mbNo,     mbNoToAll, mbOK,   mbCancel,
                                       mbAbort, mbRetry,    mbIgnore, mbAll,     mbHelp, mbClose};

// The answer least likely to do harm when a scripted box got no answer.
int SafeDefault(TMsgDlgButtons buttons)
{
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbAbort, mbClose, mbOK})
        if (buttons.testFlag(b))
            return ModalResultOf(b);
    return mrCancel;
}

QMessageBox::Icon IconOf(TMsgDlgType type)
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
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole RoleOf(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes:
    case mbYesToAll:
    case mbOK:
    case mbAll:
        return QMessageBox::AcceptRole;
    case mbNo:
    case mbNoToAll:
        return QMessageBox::NoRole;
    case mbCancel:
    case mbAbort:
    case mbClose:
        return QMessageBox::RejectRole;
    case mbHelp:
        return QMessageBox::HelpRole;
    default:
        return QMessageBox::ActionRole;
    }
}

QString TextOf(TMsgDlgBtn b)
{
    switch (b) {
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

} // namespace

TDialogService& TDialogService::Instance()
{
    static TDialogService service;
    return service;
}

QString TDialogService::DefaultCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStringLiteral("Warning");
    case mtError:
        return QStringLiteral("Error");
    case mtInformation:
        return QStringLiteral("Information");
    case mtConfirmation:
        return QStringLiteral("Confirm");
    case mtCustom:
        break;
    }
    return QGuiApplication::applicationDisplayName();
}

void TDialogService::QueueAnswer(int modalResult, const QString& expectText)
{
    m_queue.push_back(Answer{modalResult, expectText, {}});
}

void TDialogService::QueueDialog(DialogAction action, const QString& expectObjectName)
{
    m_queue.push_back(Answer{mrNone, expectObjectName, std::move(action)});
}

void TDialogService::Reset()
{
    m_queue.clear();
    m_shown.clear();
}

int TDialogService::Unanswered(TDialogRecord& record, const QString& why, int fallback)
{
    const QString description = why + QStringLiteral(": \"") + record.text + QStringLiteral("\"");
    record.result = fallback;
    record.answered = false;
    m_shown.append(record);
    if (!m_unanswered)
        throw TUnansweredDialog(description.toStdString());
    m_unanswered(description);
    return fallback;
}

int TDialogService::MessageBox(const TMessageBoxRequest& request)
{
    TDialogRecord record;
    record.kind = TDialogRecord::MessageBox;
    record.caption = request.caption.isEmpty() ? DefaultCaption(request.type) : request.caption;
    record.text = request.text;
    record.type = request.type;
    record.buttons = request.buttons;
    if (m_mode == Mode::Interactive) {
        record.result = Interactive(request);
        record.answered = true;
        m_shown.append(record);
        return record.result;
    }
    if (m_queue.empty())
        return Unanswered(record, QStringLiteral("Message box without a queued answer"), SafeDefault(request.buttons));
    const Answer answer = m_queue.front();
    m_queue.pop_front();
    if (answer.action)
        return Unanswered(record, QStringLiteral("Message box where a dialog answer was queued"),
                          SafeDefault(request.buttons));
    if (!answer.expect.isEmpty() && !request.text.contains(answer.expect))
        return Unanswered(
            record, QStringLiteral("Message box not the expected one (\"") + answer.expect + QStringLiteral("\")"),
            SafeDefault(request.buttons));
    record.result = answer.result;
    record.answered = true;
    m_shown.append(record);
    return record.result;
}

int TDialogService::ExecModal(QDialog& dialog)
{
    TDialogRecord record;
    record.kind = TDialogRecord::ModalDialog;
    record.caption = dialog.windowTitle();
    record.text = dialog.objectName();
    if (m_mode == Mode::Interactive) {
        record.result = dialog.exec();
        record.answered = true;
        m_shown.append(record);
        return record.result;
    }
    if (m_queue.empty())
        return Unanswered(record, QStringLiteral("Modal dialog without a queued answer"), mrCancel);
    const Answer answer = m_queue.front();
    m_queue.pop_front();
    if (!answer.expect.isEmpty() && answer.expect != dialog.objectName())
        return Unanswered(
            record, QStringLiteral("Modal dialog not the expected one (\"") + answer.expect + QStringLiteral("\")"),
            mrCancel);
    record.result = answer.action ? answer.action(dialog) : answer.result;
    dialog.setResult(record.result);
    record.answered = true;
    m_shown.append(record);
    return record.result;
}

int TDialogService::Interactive(const TMessageBoxRequest& request) const
{
    QMessageBox box(IconOf(request.type), request.caption.isEmpty() ? DefaultCaption(request.type) : request.caption,
                    request.text, QMessageBox::NoButton, request.parent);
    QList<QPair<QAbstractButton*, TMsgDlgBtn>> buttons;
    const TMsgDlgButtons wanted = request.buttons ? request.buttons : TMsgDlgButtons(mbOK);
    for (TMsgDlgBtn b : kButtonOrder)
        if (wanted.testFlag(b))
            buttons.append({box.addButton(TextOf(b), RoleOf(b)), b});
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbClose, mbOK})
        if (wanted.testFlag(b)) {
            for (const auto& [button, kind] : buttons)
                if (kind == b)
                    box.setEscapeButton(button);
            break;
        }
    box.exec();
    for (const auto& [button, kind] : buttons)
        if (box.clickedButton() == button)
            return ModalResultOf(kind);
    return mrCancel;
}

int MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int /*helpCtx*/)
{
    TMessageBoxRequest request;
    request.text = msg;
    request.type = type;
    request.buttons = buttons;
    return TDialogService::Instance().MessageBox(request);
}

int MessageDlg(const QString& caption, const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons)
{
    TMessageBoxRequest request;
    request.caption = caption;
    request.text = msg;
    request.type = type;
    request.buttons = buttons;
    return TDialogService::Instance().MessageBox(request);
}

void ShowMessage(const QString& msg)
{
    MessageDlg(QGuiApplication::applicationDisplayName(), msg, mtCustom, mbOK);
}

int ExecModal(QDialog& dialog)
{
    return TDialogService::Instance().ExecModal(dialog);
}
