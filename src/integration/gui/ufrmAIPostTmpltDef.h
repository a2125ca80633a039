#pragma once
// "Define Posting Template Definition": the element definitions of the posting templates in a read-only grid,
// the current one's fields below it. Each field is stored as it is left; the controls open and turn yellow by
// the definition rules; a protected definition cannot be changed. Leaving the definition, entering "&Add" and
// "&OK" refuse a definition that misses a required field and otherwise re-stamp a changed table; "&Add" on a
// definition nobody typed in adds nothing. Esc takes such a definition away, and on one that misses a required field
// asks whether to go on entering: No puts it back as this showing found it.
// A window of the program's own kind: Enter moves to the next control and presses only a button that has the
// focus, so a field left with Enter never adds a definition.
#include "framework/gui/uCustomDialog.h"
#include "integration/AIPostTmpltRules.h"
#include "integration/udmdAI.h"

#include <QHash>
#include <QSet>
#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfrmAIPostTmpltDef : public TCustomDialogForm
{
public:
    explicit TfrmAIPostTmpltDef(TdmdAI& data, QWidget* parent = nullptr);
    ~TfrmAIPostTmpltDef() override;

    QTableWidget* dbgPostTmpltDefLines = nullptr;
    QGroupBox* grpDefinition = nullptr;
    QLabel *lblVersion = nullptr, *lblHostVersion = nullptr;
    QComboBox *cbDefTmpltUse = nullptr, *dbcDefRecSrc = nullptr, *dbcDefStartPos = nullptr, *dbcDefEndPos = nullptr,
              *dbcDefDataFormat = nullptr;
    QLineEdit *dbeDefDisplayDesc = nullptr, *dbeDefFieldNo = nullptr, *dbeDefOutputValue = nullptr,
              *dbeDefCharacteristics = nullptr;
    QPushButton *btnAdd = nullptr, *btnDelete = nullptr, *btnOK = nullptr;

    // The definition shown below the grid, as the rules see it.
    kyx::ai::TDefinitionRow Current() const;

protected:
    void done(int result) override;

private:
    void BuildGrid();
    QGroupBox* BuildDefinition();
    void ConnectDefinition();
    // A field stored as it is left: by its leaving, and by Enter before the next stop is chosen.
    void OnLeave(QLineEdit* edit, std::function<void()> left);
    void Settle(QWidget* leaving);
    void WatchComboKeys();
    void FocusMoved(QWidget* from, QWidget* to);
    void RecordSourceLeft();
    // An empty output value that is entered takes the description, as leaving the description gives it.
    void OutputEntered();
    QHBoxLayout* BuildButtons();
    void ReadRows(qint64 select);
    void ShowCurrent();
    void Apply();
    void Store(const QString& column, const QString& value);
    void RowGone();
    void UseLeft();
    void Add();
    void Delete();
    bool RequiredGiven();
    // Deletes the current definition when nobody typed in it and nothing refers to it; whether it did.
    bool DropBlank();
    // False when the row was gone already.
    bool DeleteCurrent();
    // Whether Esc may close the editor: a definition that misses a required field is finished (Yes to the
    // question) or put back as this showing found it (No); one this showing did not find goes.
    bool EscapeAllowed();
    void PutBack();
    // What leaving the definition, entering "&Add" and "&OK" do: refuse a definition that misses a required
    // field, else re-stamp a changed table.
    bool Checkpoint();
    void Restamp();
    void ShowStamp();

    TdmdAI& m_data;
    QList<TAIRow> m_rows;
    int m_current = -1;
    bool m_changed = false;
    bool m_filling = false;
    std::array<QWidget*, kyx::ai::dcCount> m_controls{};
    std::array<QLabel*, kyx::ai::dcCount> m_labels{};
    QMetaObject::Connection m_focusWatch;
    QHash<QWidget*, std::function<void()>> m_leave;
    bool m_checking = false;
    QHash<qint64, TAIRow> m_found; // the definitions as this showing found them, by row id
    QSet<qint64> m_made;            // the definitions this showing made
    QHash<qint64, QSet<QString>> m_touched; // the columns this showing stored, by row id
};

// Opens the editor over the definitions when the table is there.
void EditPostingTemplateDefinitions(TdmdAI& data, QWidget* parent);
