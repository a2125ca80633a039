/*
 * Collects the text a scanner types as key strokes and turns it into a licence card. Key presses
 * meant for the memo pass through the event filter first, which settles line ends, and every
 * change of the memo's text decides again whether OK is enabled. OK parses the text into the card
 * and the header flag, which the caller reads from the dialog after it closes.
 */
#include "screens/entry/udlgBarcode.h"

#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBarcode::TfrmBarcode(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBarcode"));
    setWindowTitle(QStringLiteral("DL Scan"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt =
        new QLabel(QStringLiteral("Please scan the barcode on the back of the driver's licence and click OK or Cancel"));
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    mmoBarcode = new QPlainTextEdit;
    mmoBarcode->setObjectName(QStringLiteral("mmoBarcode"));
    // A Tab within the scanned text is entered as a character instead of moving the focus.
    mmoBarcode->setTabChangesFocus(false);
    mmoBarcode->setMinimumSize(420, 220);
    mmoBarcode->installEventFilter(this);
    layout->addWidget(mmoBarcode);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("&OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnOK, btnCancel}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // Not a default button: the Enter a scanner types must reach the memo.
    btnOK->setEnabled(false);
    layout->addLayout(buttons);
    connect(mmoBarcode, &QPlainTextEdit::textChanged, this, [this] { btnOK->setEnabled(IsScanned()); });
    // The dialog is accepted whatever the parse returns, so the caller has to ask Acceptable()
    // about the card.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        BuildCard();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmBarcode::IsScanned() const
{
    return licence::IsScanned(mmoBarcode->toPlainText());
}

bool TfrmBarcode::BuildCard()
{
    // Starts from an empty card, so that no element of an earlier parse survives.
    m_card = TLicenceCard{};
    m_header = licence::BuildCard(mmoBarcode->toPlainText(), m_card);
    return m_header;
}

bool TfrmBarcode::eventFilter(QObject* watched, QEvent* event)
{
    // Every line end the scanner may type (CR, LF or CR LF) breaks the memo's line once.
    if (watched == mmoBarcode && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enterKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The line-end state carries over between keys, so other keys are passed in too. For CR
        // LF, the first key inserts the break and the second is swallowed.
        switch (m_lineEnds.Typed(enterKey, key->text())) {
        case licence::TLineEnds::Key::Break:
            mmoBarcode->insertPlainText(QStringLiteral("\n"));
            return true;
        case licence::TLineEnds::Key::Swallow:
            return true;
        case licence::TLineEnds::Key::Other:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmBarcode::changeEvent(QEvent* event)
{
    // Typing goes to the focused widget, so the memo takes the focus back whenever the window
    // becomes active again.
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        mmoBarcode->setFocus();
}

void TfrmBarcode::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    mmoBarcode->setFocus();
}
