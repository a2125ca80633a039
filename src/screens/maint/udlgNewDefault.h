#pragma once
// "New Template": names the template just appended and gives its deal type. The dialog edits plain values;
// the template screen writes them into the row and stores it (Done) or drops the row (Cancel).
#include <QDialog>
#include <QList>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmNewDefault : public QDialog
{
public:
    explicit TfrmNewDefault(QWidget* parent = nullptr);

    void SetDefaultName(const QString& name);
    QString DefaultName() const;
    // The chosen deal type's code ("TR", "TO" or "RO"); empty when none is chosen.
    QString DealType() const;
    void SetDealType(const QString& code);

    QLineEdit* edtDefaultName;
    QGroupBox* dbgDealType;
    QPushButton* btnDone;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* BuildTemplateName();
    void BuildDealTypes();
    void LayNewTemplate(QLabel* nameLabel);
    void UpdateDone();

    QButtonGroup* m_types;
};
