#pragma once
// The log view: a log's text in a plain window with "E&xit", "&Clear" (asks first) and "&Print".
#include "framework/gui/uCustomDialog.h"

class QPlainTextEdit;
class QPrinter;
class QPushButton;
class TLogFile;

class TdlgLogView : public TCustomDialogForm
{
public:
    static constexpr int mrExit = 1;
    static constexpr int mrClear = 3;
    static constexpr int mrPrint = 6;

    explicit TdlgLogView(QWidget* parent = nullptr);
    QPlainTextEdit* LogArea() const { return m_log; }
    QPushButton* ClearButton() const { return m_clear; }
    QPushButton* PrintButton() const { return m_print; }
    void SetEnableClearLog(bool enabled);

private:
    QPlainTextEdit* m_log = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_print = nullptr;
};

// Prints lines in a fixed-pitch 10 point font, page after page.
void PrintTextLines(const QStringList& lines, QPrinter& printer);

// Shows the log; Clear deletes it after the clerk confirms, Print prints it. printer: where Print goes
// (nullptr: the default printer).
void DisplayTextFile(TLogFile& log, bool allowClear, QWidget* parent = nullptr, QPrinter* printer = nullptr);
