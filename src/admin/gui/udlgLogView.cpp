/*
 * Shows a log's text in a read-only window and then carries out what the clerk chose. The buttons
 * do no work themselves: they close the dialog with a result code, which DisplayTextFile reads to
 * clear the log, print it or leave it alone. PrintTextLines does the paging and knows nothing of
 * the window.
 */
#include "admin/gui/udlgLogView.h"

#include "framework/LogFile.h"
#include "platform/ui/DialogService.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
QFont fixedFont(int points)
{
    // Screen and print both take their font from here, so text lined up in columns looks alike in
    // the two.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(points);
    return font;
}

QPushButton* button(QWidget* parent, const QString& caption, const QString& hint, int result, QDialog* dialog)
{
    auto* b = new QPushButton(caption, parent);
    b->setToolTip(hint);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // of them.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, dialog, [dialog, result] { dialog->done(result); });
    return b;
}
} // namespace

TdlgLogView::TdlgLogView(QWidget* parent) : TCustomDialogForm(parent)
{
    setObjectName(QStringLiteral("TdlgLogView"));
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("memLog"));
    m_log->setReadOnly(true);
    m_log->setFont(fixedFont(10));
    // One log line stays one row; long lines are reached by scrolling sideways.
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPushButton* exit = button(this, QStringLiteral("E&xit"), QStringLiteral("Close window"), mrExit, this);
    exit->setObjectName(QStringLiteral("btnExit"));
    m_clear = button(this, QStringLiteral("&Clear"), QStringLiteral("Delete log information and close window"),
                     mrClear, this);
    m_clear->setObjectName(QStringLiteral("btnClear"));
    m_print = button(this, QStringLiteral("&Print"), QStringLiteral("Print log information and close window"),
                     mrPrint, this);
    m_print->setObjectName(QStringLiteral("btnPrint"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exit);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_print);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_log);
    layout->addLayout(buttons);
    resize(720, 480);
}

void TdlgLogView::SetEnableClearLog(bool enabled)
{
    m_clear->setEnabled(enabled);
}

void PrintTextLines(const QStringList& lines, QPrinter& printer)
{
    // If the printer cannot be opened, the function returns without printing or reporting
    // anything.
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // The font must be set before the metrics are read, as the line height below depends on it.
    painter.setFont(fixedFont(10));
    const QRect page = painter.viewport();
    const int height = painter.fontMetrics().lineSpacing();
    // y is the text's baseline, so it starts one line down; at 0 the first line would lie above
    // the page. With a page height of 100 and a line height of 10, lines go at 10 to 90, and the
    // next, at 100, exceeds 90 and starts a new page.
    int y = height;
    for (const QString& line : lines) {
        if (y > page.height() - height) {
            printer.newPage();
            y = height;
        }
        painter.drawText(0, y, line);
        y += height;
    }
    painter.end();
}

void DisplayTextFile(TLogFile& log, bool allowClear, QWidget* parent, QPrinter* printer)
{
    TdlgLogView* dialog = MakeKyxForm<TdlgLogView>(parent);
    dialog->setWindowTitle(log.LogFileCaption());
    dialog->SetEnableClearLog(allowClear);
    dialog->LogArea()->setPlainText(log.ViewLog());
    // The code outlives the dialog, which is deleted before any question or printing. mrClear
    // counts only together with allowClear, although the button is disabled without it; mrExit
    // matches neither branch and leaves the log untouched.
    const int result = ExecModal(*dialog);
    delete dialog;
    if (result == TdlgLogView::mrClear && allowClear) {
        // A log is the record of what happened: it goes only when the clerk says so twice.
        if (MessageDlg(QStringLiteral("Delete the %1? Its lines cannot be brought back.").arg(log.LogFileCaption()),
                       mtConfirmation, mbYesNo) == mrYes)
            log.Clear();
    } else if (result == TdlgLogView::mrPrint) {
        // QPrinter cannot be copied; both sides of the choice below are existing objects, so it
        // yields a reference.
        QPrinter defaultPrinter;
        PrintTextLines(log.PrintLines(), printer ? *printer : defaultPrinter);
    }
}
