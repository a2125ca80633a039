#pragma once
// "DL Scan": the scanner (a keyboard to the program) types the licence barcode's text into the memo; OK splits
// it into the card holder's elements. The buttons are out of the tab chain so that the Tab and Enter the
// scanner types never press them.
#include "screens/rules/LicenceBarcode.h"
#include "screens/rules/ScanLineEnds.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TfrmBarcode : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBarcode(QWidget* parent = nullptr);

    bool IsScanned() const;
    // Parses the memo into Card(); true when the header line was found.
    bool BuildCard();
    const TLicenceCard& Card() const { return m_card; }
    // The last parse found the header, the number and the last name.
    bool Acceptable() const { return licence::Acceptable(m_header, m_card); }

    QPlainTextEdit* mmoBarcode;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TLicenceCard m_card;
    bool m_header = false;
    licence::TLineEnds m_lineEnds;
};
