/*
 * Builds a modal form of three text fields and two buttons, and hands the entered texts to the
 * Link member to sign on. A successful sign-on ends the dialog as accepted, CANCEL ends it as
 * rejected, so the caller can tell the two apart by the dialog's result.
 */
#include "processing/gui/ufrmJOFCustRegt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmJOFCustRegt::TfrmJOFCustRegt(QWidget* parent, TCustomKYXApplication* app, TWebServiceGateway& webServices)
    : QDialog(parent), Link(app, webServices)
{
    setObjectName(QStringLiteral("frmJOFCustRegt"));
    setWindowTitle(QStringLiteral("JOF Customer Information"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    // Adds one caption and its field as a grid row. Rows count from 0 but label names from 1, so
    // row 0 gets "Label1".
    auto edit = [&](int row, const QString& caption, const QString& name) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QStringLiteral("Label%1").arg(row + 1));
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        label->setBuddy(e);
        grid->addWidget(label, row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    edtCmpName = edit(0, QStringLiteral("JOF Customer Name"), QStringLiteral("edtCmpName"));
    edtUsername = edit(1, QStringLiteral("JOF Username"), QStringLiteral("edtUsername"));
    edtPassword = edit(2, QStringLiteral("JOF Password "), QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    btnLink = new QPushButton(QStringLiteral("LINK"), this);
    btnLink->setObjectName(QStringLiteral("btnLink"));
    btnCancel = new QPushButton(QStringLiteral("CANCEL"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLink);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(btnLink, &QPushButton::clicked, this, &TfrmJOFCustRegt::btnLinkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmJOFCustRegt::btnLinkClick()
{
    // The texts go to the link as typed, untrimmed. When it returns false the form stays open with
    // its entries, so the clerk can correct them and press LINK again.
    if (Link.Link({edtCmpName->text(), edtUsername->text(), edtPassword->text()}))
        accept();
}
