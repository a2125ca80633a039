#include "platform/ui/DialogService.h"

#include <QDebug>
#include <QGuiApplication>

namespace
{

// The answer least likely to do harm when a scripted box got no answer.
int SafeDefault(TMsgDlgButtons buttons)
{
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbAbort, mbClose, mbOK})
        if (buttons.testFlag(b))
            return ModalResultOf(b);
    return mrCancel;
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
    if (m_mode == Mode::Interactive)
        return Interactive(request, record);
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
    if (!m_presenter)
        return Unanswered(record, QStringLiteral("Modal dialog with no dialog presenter registered"), mrCancel);
    record.caption = m_presenter->DialogCaption(dialog);
    record.text = m_presenter->DialogName(dialog);
    if (m_mode == Mode::Interactive) {
        record.result = m_presenter->ExecDialog(dialog);
        record.answered = true;
        m_shown.append(record);
        return record.result;
    }
    if (m_queue.empty())
        return Unanswered(record, QStringLiteral("Modal dialog without a queued answer"), mrCancel);
    const Answer answer = m_queue.front();
    m_queue.pop_front();
    if (!answer.expect.isEmpty() && answer.expect != record.text)
        return Unanswered(
            record, QStringLiteral("Modal dialog not the expected one (\"") + answer.expect + QStringLiteral("\")"),
            mrCancel);
    record.result = answer.action ? answer.action(dialog) : answer.result;
    m_presenter->SetDialogResult(dialog, record.result);
    record.answered = true;
    m_shown.append(record);
    return record.result;
}

int TDialogService::Interactive(const TMessageBoxRequest& request, TDialogRecord& record)
{
    if (!m_presenter) {
        // A program without a window (an unattended pass) cannot ask: the text goes to the log and the
        // least harmful answer comes back, recorded as unanswered.
        qWarning().noquote() << record.caption << ":" << request.text;
        record.result = SafeDefault(request.buttons);
        record.answered = false;
        m_shown.append(record);
        return record.result;
    }
    TMessageBoxRequest shown = request;
    shown.caption = record.caption;
    record.result = m_presenter->ShowMessageBox(shown);
    record.answered = true;
    m_shown.append(record);
    return record.result;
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
