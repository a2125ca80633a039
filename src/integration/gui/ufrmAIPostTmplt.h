#pragma once
// "Define ADP Posting Template" and "Define R&R Posting Template": the journal header and the detail lines of
// the posting template. Every element control is a choice of definitions (code = SeqNo, shown text = the
// description); each choice is stored as it is made, what it clears with it. The controls open and turn yellow
// by the template rules; a changed header or detail table is re-stamped on Add, Delete and closing.
// A window of the program's own kind: Enter moves to the next control and presses only a button that has the
// focus, so a choice left with Enter never adds a line.
#include "framework/gui/uCustomDialog.h"
#include "integration/AIPostTmpltRules.h"
#include "integration/udmdAI.h"

#include <QHash>
#include <QSet>
#include <optional>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

class TfrmAIPostTmplt : public TCustomDialogForm
{
public:
    TfrmAIPostTmplt(TdmdAI& data, kyx::ai::TDms dms, QWidget* parent = nullptr);

    QTableWidget* dbgDetailLines = nullptr;
    QListWidget* ckbAmount1 = nullptr;
    QPushButton *btnAdd = nullptr, *btnDelete = nullptr, *btnOK = nullptr;

    // The choice bound to a header or detail column; nullptr when this kind of template has none.
    QComboBox* Combo(const QString& column) const { return m_boxes.value(column); }
    QLabel* Label(const QString& column) const { return m_labels.value(column); }
    // Selects a detail line as a click on the grid does.
    void SelectLine(int line);

protected:
    void done(int result) override;

private:
    void BuildLinesGrid(bool adp);
    void BuildButtons();
    void LayDetail(QGroupBox* group, QGridLayout* fields, QGroupBox* amounts);
    void BuildControls(QGridLayout* header, QGridLayout* detail, QGridLayout* amounts);
    QComboBox* MakeCombo(const QString& column, const QString& label);
    QWidget* FramedChoice(const QString& column, QComboBox* box, bool isHeader);
    void FillChoices();
    void ReadRows(qint64 selectLine);
    void ShowRows();
    void Apply();
    void Store(const QString& column);
    void StoreHeader(const QString& column, const QVariant& value);
    void StoreAmount1();
    void Add();
    void Delete();
    void Restamp();
    // The choice a new line starts at.
    QComboBox* FirstLineChoice() const;
    void RememberFound();
    // False when the row was gone already.
    bool DeleteRow(const QString& table, qint64 rowId);
    void Forget(const QString& table, qint64 rowId);
    // Deletes every line that holds no choice of the clerk's as stored; the line the clerk was on stays current if
    // kept.
    void DropBlankLines();
    void DeletedElsewhere(const QString& message);
    void PutBack(const QString& table, const TAIRow& row);
    void CancelIncomplete();
    kyx::ai::THeaderRow HeaderRow() const;
    kyx::ai::TDetailRow DetailRow() const;
    QStringList Missing() const;

    TdmdAI& m_data;
    kyx::ai::TDms m_dms;
    QList<TAIRow> m_definitions, m_lines;
    TAIRow m_header;
    int m_line = -1;
    QString m_yesSeqNo;
    bool m_cdj = false;
    bool m_headerChanged = false, m_detailChanged = false;
    bool m_filling = false;
    QHash<QString, QComboBox*> m_boxes;
    QHash<QString, QLabel*> m_labels;
    QStringList m_headerColumns;
    // The header and the lines (by row id) as this showing found them.
    std::optional<TAIRow> m_foundHeader;
    QHash<qint64, TAIRow> m_foundLines;
    // The header (0: none) and the lines this showing made.
    qint64 m_headerMade = 0;
    QSet<qint64> m_linesMade;
    // The columns this showing stored a choice in, by table and row.
    QHash<std::pair<QString, qint64>, QSet<QString>> m_touched;
};

// Opens the ADP or R&R template editor when the header and detail tables are there.
void EditPostingTemplates(TdmdAI& data, kyx::ai::TDms dms, QWidget* parent);
