#pragma once
// The "Print Format" box of the interactive debit summary: the clerk picks the usual preview, a PDF file or a
// spreadsheet, or cancels the run. The box edits a small value and hands it back; the dispatcher acts on it.
#include <QDialog>
#include <optional>

class QRadioButton;

// The format item chosen, in the box's order.
struct TPrintFormatChoice {
    enum Item { Default = 0, PDF = 1, Excel = 2 };
    Item item = Default;
};

class TdlgPrintFormat : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgPrintFormat(const TPrintFormatChoice& start = {}, QWidget* parent = nullptr);
    TPrintFormatChoice Choice() const;
    void SetChoice(const TPrintFormatChoice& choice);

private:
    QRadioButton* m_items[3] = {};
};

// Asks through the dialog service: the item chosen with Ok, nothing with Cancel.
std::optional<TPrintFormatChoice> AskPrintFormat(QWidget* parent);
// The dispatcher's chooser: the item's index, nothing on Cancel.
std::optional<int> AskPrintFormatIndex(QWidget* parent);
