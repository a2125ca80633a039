#pragma once
// The form "JOF Customer Information": the clerk's Jof customer name, user name and password; LINK signs on
// through TJofAccountLink and closes the form once the link stands, CANCEL closes it.
#include "processing/webservice/JofAccountLink.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmJOFCustRegt : public QDialog
{
public:
    // app: the application object the link's context is read from (nullptr: none); webServices: the gateway the
    // link signs on through (it outlives the form).
    TfrmJOFCustRegt(QWidget* parent, TCustomKYXApplication* app, TWebServiceGateway& webServices);

    QLineEdit *edtCmpName, *edtUsername, *edtPassword;
    QPushButton *btnLink, *btnCancel;
    TJofAccountLink Link; // tests replace its call and context

    void btnLinkClick();
};
