/*
 * Builds a form whose controls all share one backend's data source, so an edit in one field can
 * reach the others through the record and the validation rules. The constructor lays out two group
 * boxes of fields above a grid, then chains the tab order once every control exists. The profile
 * text is not applied here: a test first points Using at its backend, opens the form, and then
 * binds the profile to it. Field names in the profile must match those given to the controls.
 */
#pragma once
// A small registration screen for the tests: rule-aware controls on a registration-like table, driven by a
// validation profile, with the shared tool bar and data grid.
#include "ControlsFixture.h"
#include "Lib/gui/uCDVDBCtrls.h"
#include "framework/gui/cKyxGrid.h"
#include "framework/gui/cXOQToolBtn.h"
#include "framework/gui/uCustomChildForm.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace ctltest
{

// The INIT section sets the starting rules, and actMap gives a field the short name that the later
// section headings test. In each pair the star section covers values its sibling does not match:
// TransType 02 fills PlateType from PLATES_TRUCK, any other value from PLATES_PASS. Likewise
// BusinessName is required for owner type B and disabled otherwise.
inline const QString kDemoProfile = QStringLiteral("[INIT]\n"
                                                   "actSetQuery=TransType,TRANS\n"
                                                   "actSetQuery=OwnerType,OWNERTYPE\n"
                                                   "actRequire=TransType,OwnerName,PlateType\n"
                                                   "actMap=MOWNER,OwnerType\n"
                                                   "actMap=MLIEN,Lienholder\n"
                                                   "actMap=MTRANS,TransType\n"
                                                   "actCopyFromTo=OwnerName,MailName\n"
                                                   "[END]\n"
                                                   "[MOWNER=B]\nactRequire=BusinessName\n[END]\n"
                                                   "[MOWNER=*]\nactDisable=BusinessName\n[END]\n"
                                                   "[MLIEN=Y]\nactRequire=LienName\n[END]\n"
                                                   "[MLIEN=*]\nactDisable=LienName\n[END]\n"
                                                   "[MTRANS=02]\nactSetQuery=PlateType,PLATES_TRUCK\n[END]\n"
                                                   "[MTRANS=*]\nactSetQuery=PlateType,PLATES_PASS\n[END]\n");

class TfrmDemoRegt : public TCustomChildForm
{
public:
    // The backend the next screen binds to (OpenForm makes screens without arguments).
    static inline Backend* Using = nullptr;

    // Using is dereferenced here, so it must be set before a form is made without arguments.
    TfrmDemoRegt() : TfrmDemoRegt(*Using) {}
    // The backend is held by reference and its data source is handed to the controls, so it must
    // outlive the form.
    explicit TfrmDemoRegt(Backend& be) : m_be(be)
    {
        setObjectName("frmDemoRegt");
        setWindowTitle("Registration");
        auto* client = new QWidget(this);
        client->setObjectName("pnlClient");
        auto* outer = new QVBoxLayout(client);
        auto* bar = new TXOQToolBar(client);
        bar->setObjectName("tbRegt");
        for (const char* name : {"Save", "Cancel", "Next"}) {
            QAction* a = bar->addAction(QString::fromLatin1(name));
            // Gives the actions the names actSave, actCancel and actNext.
            a->setObjectName(QStringLiteral("act") + QString::fromLatin1(name));
        }
        outer->addWidget(bar);

        auto* columns = new QHBoxLayout;
        const auto left = Section(client, "Owner");
        const auto right = Section(client, "Vehicle and plate");
        columns->addWidget(left.first);
        columns->addWidget(right.first);
        outer->addLayout(columns);

        TransType = Field<TCDVDBComboBox>(left.second, "cboTransType", "TransType", "&Transaction type");
        OwnerType = Field<TCDVDBRadioGroup>(left.second, "rgOwnerType", "OwnerType", "Owner t&ype");
        OwnerName = Field<TCDVDBEdit>(left.second, "edtOwnerName", "OwnerName", "&Owner name");
        BusinessName = Field<TCDVDBEdit>(left.second, "edtBusinessName", "BusinessName", "&Business name");
        MailName = Field<TCDVDBEdit>(left.second, "edtMailName", "MailName", "&Mailing name");
        PlateType = Field<TCDVDBComboBox>(right.second, "cboPlateType", "PlateType", "&Plate type");
        // Choosing a plate type also writes its description to this field, which PlateDesc below
        // shows: picking FM stores FARM TRUCK.
        PlateType->SetDescField("PlateTagCodeDesc");
        PlateDesc = Field<TCDVDBEdit>(right.second, "edtPlateTagCodeDesc", "PlateTagCodeDesc", "Plate &description");
        // An empty caption means no separate label, as the check box carries its own text. It is
        // therefore missing from Labels.
        Lienholder = Field<TCDVDBCheckBox>(right.second, "chkLienholder", "Lienholder", QString());
        Lienholder->setText("&Lienholder");
        LienName = Field<TCDVDBEdit>(right.second, "edtLienName", "LienName", "Lie&n name");
        Purchase = Field<TCDVDBDateEdit>(right.second, "dtPurchaseDate", "PurchaseDate", "P&urchase date");
        VIN = Field<TCDVDBComboEdit>(right.second, "ceVIN", "VIN", "&VIN");
        // rowCount() is the index just past the last field, so this empty row takes the spare
        // height and the fields stay packed at the top.
        left.second->setRowStretch(left.second->rowCount(), 1);
        right.second->setRowStretch(right.second->rowCount(), 1);

        Grid = new TKyxDBGrid(client);
        Grid->setObjectName("grdRegt");
        Grid->SetDataSource(be.source.get());
        Grid->setMinimumHeight(120);
        // The stretch of 1 gives the grid the extra height when the form grows.
        outer->addWidget(Grid, 1);
        SetClientWidget(client);

        // Reading order: down the owner column, then down the vehicle column, then the grid.
        QWidget* previous = nullptr;
        // setTabOrder links just two widgets, so the chain is built pair by pair, each widget
        // following the one before.
        for (QWidget* w : TabOrder()) {
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    }

    // Reads the member pointers, so it is of use only after the constructor has assigned them all.
    // Tests also walk it to check the height of each control.
    QList<QWidget*> TabOrder() const
    {
        return {TransType, OwnerType,  OwnerName, BusinessName, MailName, PlateType,
                PlateDesc, Lienholder, LienName,  Purchase,     VIN,      Grid};
    }

    // These pointers do not own anything; the controls are deleted with their Qt parents.
    TCDVDBComboBox* TransType = nullptr;
    TCDVDBRadioGroup* OwnerType = nullptr;
    TCDVDBEdit* OwnerName = nullptr;
    TCDVDBEdit* BusinessName = nullptr;
    TCDVDBEdit* MailName = nullptr;
    TCDVDBComboBox* PlateType = nullptr;
    TCDVDBEdit* PlateDesc = nullptr;
    TCDVDBCheckBox* Lienholder = nullptr;
    TCDVDBEdit* LienName = nullptr;
    TCDVDBDateEdit* Purchase = nullptr;
    TCDVDBComboEdit* VIN = nullptr;
    TKyxDBGrid* Grid = nullptr;
    QList<TCDVLabel*> Labels;

private:
    static QPair<QGroupBox*, QGridLayout*> Section(QWidget* parent, const char* title)
    {
        auto* box = new QGroupBox(QString::fromLatin1(title), parent);
        auto* grid = new QGridLayout(box);
        // Column 0 keeps the width of its labels, and the controls in column 1 take what is left.
        grid->setColumnStretch(1, 1);
        grid->setHorizontalSpacing(10);
        return {box, grid};
    }

    // Makes a control of the given class, ties it to a field and appends it as a new row. The
    // control's parent is the group box that holds the grid.
    template <class C> C* Field(QGridLayout* grid, const char* name, const char* field, const QString& caption)
    {
        auto* control = new C(grid->parentWidget());
        control->setObjectName(QString::fromLatin1(name));
        control->SetDataSource(m_be.source.get());
        control->SetDataField(QString::fromLatin1(field));
        // Read once, before anything is added: placing the label raises rowCount(), and a second
        // reading would put the control one row lower.
        const int row = grid->rowCount();
        if (!caption.isEmpty()) {
            auto* label = new TCDVLabel(caption, grid->parentWidget());
            label->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(field));
            // The buddy makes the ampersand shortcut in the caption move the focus to the control.
            label->setBuddy(control);
            grid->addWidget(label, row, 0);
            Labels << label;
        }
        grid->addWidget(control, row, 1);
        return control;
    }

    Backend& m_be;
};

} // namespace ctltest
