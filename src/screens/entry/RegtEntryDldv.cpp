/*
 * Adds a POA box and a RUN DLDV button for each of four parties to an entry form, and writes what
 * their windows return into the current tblRegT row. Single-character flags are kept together in
 * Lease2DOB, and the POA records of all parties share Section9. Row changes refresh the controls
 * through ShowRow, while field changes lead to follow-up writes. Writes first ask m_ensureEditing,
 * and m_writing is set during them so that FieldChanged does not answer the object's own changes.
 */
#include "screens/entry/RegtEntryDldv.h"

#include "framework/cKyxTypes.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/text/Clock.h"
#include "platform/ui/DialogService.h"
#include "processing/codec/DatasetFields.h"
#include "processing/records/udmProcess.h"
#include "screens/entry/uCustomEntryForm.h"
#include "screens/entry/ufrmDLDVInq.h"
#include "screens/entry/ufrmDLDVPOA.h"
#include "screens/rules/DldvInquiryRules.h"
#include "screens/rules/DldvPoaData.h"

#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <array>
#include <utility>

using namespace dldv;
using kyx::TDatasetFields;
using kyx::db::Dataset;

namespace
{

// Names the controls and columns of one party. Parties count from 1 in the methods and from 0 in
// the arrays; 1 and 2 are the owners, 3 and 4 the lessees.
struct TParty {
    const char *group, *box, *button, *last, *first, *middle, *poa, *typeColumn, *exception, *exceptionCombo;
};
// The four parties' controls and columns.
const TParty kParties[4] = {
    {"grpPOA1", "chkPOA1", "btnOwn1DLDV", "Own1LastName", "Own1FirstName", "OwnA1MiddleName", "Own1POA", "Own1Type",
     "RepDecal", "cmbOwnState"},
    {"grpPOA2", "ChKPOA2", "BtnOwn2DLDV", "Own2LastName", "Own2FirstName", "OwnA2MiddleName", "Own2POA", "Own2Type",
     "LeaseMailZip", "cbCoState"},
    {"grpPOA3", "chkPOA3", "btnLessee1DLDV", "LeaseName", "LeaseFirstName", "LeaseMiddleName", "Lesse1POA",
     "LeaseNameType", "LeaseSupp1", "cmbLseState"},
    {"grpPOA4", "chkPOA4", "btnLessee2DLDV", "Lease2Name", "Lease2FirstName", "Lease2MiddleName", "Lesse2POA",
     "Lease2NameType", "LeaseCheck", "cbCLState"},
};
// Despite their names these columns hold the dates of birth; the middle names are in the columns
// of the party table.
const char* const kDOBColumns[2] = {"Own1MiddleName", "Own2MiddleName"};
// The licence the clerk typed on the Owner page for owner 1 and the co-owner: number and issuing state.
const char* const kLicenceColumns[2][2] = {{"OwnSupp2", "Own1LicState"}, {"Own2ID", "Own2LicState"}};

QString L(const char* s)
{
    return QString::fromLatin1(s);
}


// The verified last, first and middle names, each with the column it goes to.
using TDldvNames = std::array<std::pair<const char*, QString>, 3>;

// A line for each name longer than its column of the deal; empty when all fit.
QString DldvNamesTooLong(Dataset& row, const TDldvNames& names)
{
    // Columns that are missing or not text are passed over. Each line starts with its own break,
    // so the result can be added straight to a message: a name of 25 characters for a column of 20
    // gives one such line.
    QString overlong;
    for (const auto& [column, value] : names) {
        const kyx::db::Field* field = row.FindField(L(column));
        if (field != nullptr && field->DataType() == kyx::db::ftString && value.size() > field->Size())
            overlong += QStringLiteral("\r\"%1\" is longer than the %2 characters the deal keeps here.")
                            .arg(value)
                            .arg(field->Size());
    }
    return overlong;
}

} // namespace

TRegtEntryDldv::TRegtEntryDldv(QWidget* form, TdmProcess* process, std::function<bool()> ensureEditing)
    : QObject(form), m_form(form), m_process(process), m_ensureEditing(std::move(ensureEditing))
{
    // Comes before the connections, because ShowRow uses the boxes and buttons without testing
    // them.
    Build();
    // A form of another class, or one without an edit source, gets the controls but no automatic
    // refresh.
    if (auto* entry = dynamic_cast<TCustomEntryForm*>(form); entry != nullptr && entry->EditSource() != nullptr) {
        connect(entry->EditSource(), &kyx::db::DataSource::dataChanged, this, [this] { ShowRow(); });
        connect(entry->EditSource(), &kyx::db::DataSource::fieldChanged, this,
                [this](kyx::db::Field* field) { FieldChanged(field); });
    }
}

void TRegtEntryDldv::Build()
{
    for (int p = 1; p <= 4; ++p) {
        const TParty& party = kParties[p - 1];
        auto* group = m_form->findChild<QGroupBox*>(L(party.group));
        auto* grid = group != nullptr ? qobject_cast<QGridLayout*>(group->layout()) : nullptr;
        // Made even when the group box is not found, so that the arrays have no gaps for ShowRow.
        chkPOA[p - 1] = new QCheckBox(QStringLiteral("POA"), group);
        chkPOA[p - 1]->setObjectName(L(party.box));
        // As wide as its caption: a click beside the caption does not seem to miss.
        chkPOA[p - 1]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        btnDLDV[p - 1] = new QPushButton(QStringLiteral("RUN DLDV"), group);
        btnDLDV[p - 1]->setObjectName(L(party.button));
        // Keeps Enter in a dialog from starting a run by way of this button.
        btnDLDV[p - 1]->setAutoDefault(false);
        if (grid != nullptr) {
            grid->addWidget(chkPOA[p - 1], 98, 2);
            grid->addWidget(btnDLDV[p - 1], 98, 3);
        }
        // Uses clicked and not toggled: setting the tick from ShowRow must not write to the row or
        // open the window.
        connect(chkPOA[p - 1], &QCheckBox::clicked, this, [this, p](bool checked) { POABoxClicked(p, checked); });
        connect(btnDLDV[p - 1], &QPushButton::clicked, this, [this, p] { RunDLDV(p); });
        m_exceptionCombos[p - 1] = m_form->findChild<QWidget*>(L(party.exceptionCombo));
        if (m_exceptionCombos[p - 1] != nullptr)
            m_exceptionCombos[p - 1]->installEventFilter(this);
    }
    // Starts disabled; EnablePOAInfo opens the button once a party of its panel has the box
    // ticked.
    const auto infoButton = [this](const char* panel, const char* name, bool lessees) {
        auto* box = m_form->findChild<QGroupBox*>(L(panel));
        auto* button = new QPushButton(QStringLiteral("Show POA Information "), box);
        button->setObjectName(L(name));
        button->setAutoDefault(false);
        button->setEnabled(false);
        if (auto* grid = box != nullptr ? qobject_cast<QGridLayout*>(box->layout()) : nullptr)
            grid->addWidget(button, 99, 1, 1, 3);
        connect(button, &QPushButton::clicked, this, [this, lessees] { ShowPOAInfo(lessees); });
        return button;
    };
    btnOwnPOAInfo = infoButton("pnlOwner", "btnOwnPOAInfo", false);
    btnLesseePOAInfo = infoButton("pnlLessee", "btnLesseePOAInfo", true);
}

// Does not test m_process, so callers check HasRow first.
Dataset& TRegtEntryDldv::Row() const
{
    return *m_process->tblRegT;
}

// m_process is tested before the row is touched. A row being inserted counts although the dataset
// may still be empty.
bool TRegtEntryDldv::HasRow() const
{
    return m_process != nullptr && Row().Active() && (!Row().IsEmpty() || Row().State() == kyx::db::dsInsert);
}

QString TRegtEntryDldv::Flags() const
{
    return TDatasetFields(Row()).text(QStringLiteral("Lease2DOB"));
}

// Reads the whole flag text, changes one position and stores it again, so the row must already be
// in edit.
void TRegtEntryDldv::WriteFlag(int position, QChar value)
{
    TDatasetFields(Row()).setText(QStringLiteral("Lease2DOB"), SetFlag(Flags(), position, value));
}

// Without a row the flags are empty and the controls are disabled. Status "T" locks the boxes and
// the run buttons, but the information buttons follow only the ticks and so still work on such a
// deal. They are updated last because they read the boxes.
void TRegtEntryDldv::ShowRow()
{
    const QString flags = HasRow() ? Flags() : QString();
    const bool complete = HasRow() && TDatasetFields(Row()).text(QStringLiteral("TransactionStatus")) == u"T";
    for (int p = 1; p <= 4; ++p) {
        chkPOA[p - 1]->setChecked(Flag(flags, PoaFlagPosition(p)) == u'1');
        chkPOA[p - 1]->setEnabled(HasRow() && !complete);
        btnDLDV[p - 1]->setEnabled(HasRow() && !complete);
    }
    EnablePOAInfo();
}

void TRegtEntryDldv::EnablePOAInfo()
{
    btnOwnPOAInfo->setEnabled(chkPOA[0]->isChecked() || chkPOA[1]->isChecked());
    btnLesseePOAInfo->setEnabled(chkPOA[2]->isChecked() || chkPOA[3]->isChecked());
}

// Runs the verification window for one party and takes its names into the deal.
void TRegtEntryDldv::RunDLDV(int party)
{
    if (!HasRow())
        return;
    const TParty& p = kParties[party - 1];
    TDatasetFields f(Row());
    // Cleared so that an "S" left from an earlier run is not credited to this party when the
    // window closes without a result.
    m_session.status.clear();
    m_session.holder = party <= 2 ? QStringLiteral("O") : QStringLiteral("L");
    // The last name column also carries the suffix: it is split off for the window and joined on
    // again before storing.
    const TNameSplit name = SplitSuffix(f.editText(L(p.last)));
    TDLDVInq window(m_process, m_session, m_form);
    window.SetPerson(f.editText(L(p.first)), f.editText(L(p.middle)), name.lastName, name.suffix);
    // Licence and birth date exist for the owners only; the two lookup arrays have just two
    // entries, so a lessee must not reach them.
    if (party <= 2) {
        window.ctrlNumber = f.text(QStringLiteral("Control"));
        window.SetLicence(f.editText(L(kLicenceColumns[party - 1][0])),
                          StoredDateToMDY(f.editText(L(kDOBColumns[party - 1]))),
                          f.text(L(kLicenceColumns[party - 1][1])));
    }
    ExecModal(window);
    // Asked after the window closes. When it is refused nothing is stored, not even the flag of a
    // successful run.
    if (!m_ensureEditing())
        return;
    // Put back on every way out, including the early return below.
    const QScopedValueRollback<bool> writing(m_writing, true);
    // The party number is itself the flag position here. The flag is written before the lengths
    // are checked, so it stays set even when the names are refused.
    if (m_session.status == u"S")
        WriteFlag(party, QLatin1Char('1'));
    const TDldvNames names = {{{p.last, JoinSuffix(window.LastName->text(), window.Suffix->text())},
                               {p.first, window.FirstName->text()},
                               {p.middle, window.MiddleName->text()}}};
    const QString overlong = DldvNamesTooLong(Row(), names);
    // One name that is too long holds back all three.
    if (!overlong.isEmpty()) {
        // The deal keeps the names it had rather than a cut one that names another person.
        MessageDlg(QStringLiteral("The names were not taken into the deal:") + overlong, mtError, TMsgDlgButtons{mbOK});
        return;
    }
    for (const auto& [column, value] : names)
        f.setEditText(L(column), value);
}

void TRegtEntryDldv::POABoxClicked(int party, bool checked)
{
    if (!m_ensureEditing())
        return;
    const TParty& p = kParties[party - 1];
    TDatasetFields f(Row());
    const QScopedValueRollback<bool> writing(m_writing, true);
    // Unticking leaves the record in Section9, so ticking the box again opens the window with the
    // earlier entries.
    if (!checked) {
        f.setText(L(p.poa), QStringLiteral("N"));
        WriteFlag(PoaFlagPosition(party), QLatin1Char('0'));
        EnablePOAInfo();
        return;
    }
    m_session.exception = QStringLiteral("Y");
    // Emptied first, so that an empty record after the window means there is nothing to store. The
    // "Y" and the flag are written before the window opens and stay even then.
    m_session.poaRecord.clear();
    f.setText(L(p.poa), QStringLiteral("Y"));
    WriteFlag(PoaFlagPosition(party), QLatin1Char('1'));
    m_session.poaFor = PartyTag(party);
    const QString section9 = f.text(QStringLiteral("Section9"));
    TDLDVPOA window(m_process, m_session, m_form);
    window.Populate(ParsePoaRecord(PoaRecord(section9, party)));
    EnablePOAInfo();
    ExecModal(window);
    // Editing is asked for again because the window ran in between, and Section9 is read afresh so
    // that only this party's record is replaced.
    if (!m_session.poaRecord.isEmpty() && m_ensureEditing())
        f.setText(QStringLiteral("Section9"), ReplacePoaRecord(f.text(QStringLiteral("Section9")), party,
                                                              m_session.poaRecord));
}

// Reacts to the co-owner's birth date and to the four type columns; other fields are ignored.
// Without the m_writing test, the writes made in response would come back here.
void TRegtEntryDldv::FieldChanged(kyx::db::Field* field)
{
    if (field == nullptr || m_writing || !HasRow())
        return;
    if (field->FieldName().compare(L(kDOBColumns[1]), Qt::CaseInsensitive) == 0) {
        CoOwnerDobChanged();
        return;
    }
    for (int party = 1; party <= 4; ++party)
        if (field->FieldName().compare(L(kParties[party - 1].typeColumn), Qt::CaseInsensitive) == 0)
            TypeChanged(party);
}

void TRegtEntryDldv::CoOwnerDobChanged()
{
    TDatasetFields f(Row());
    // An empty result means the text is no shorthand, and the date stays as typed.
    const std::optional<QString> today = CoOwnerDobShorthand(f.editText(L(kDOBColumns[1])), kyx::Today());
    if (!today || !m_ensureEditing())
        return;
    const QScopedValueRollback<bool> writing(m_writing, true);
    f.setEditText(L(kDOBColumns[1]), *today);
}

// Takes over the consequences that dldv::TypeChange works out. The flags are stored each time, the
// birth date and the exception only when the result carries one, and a birth date only for parties
// 1 and 2, who have a column for it.
void TRegtEntryDldv::TypeChanged(int party)
{
    if (!m_ensureEditing())
        return;
    const QScopedValueRollback<bool> writing(m_writing, true);
    TDatasetFields f(Row());
    const TTypeChange change =
        dldv::TypeChange(party, f.text(L(kParties[party - 1].typeColumn)).trimmed(), Flags(), kyx::Today());
    f.setText(QStringLiteral("Lease2DOB"), change.flags);
    if (change.dob && party <= 2)
        f.setEditText(L(kDOBColumns[party - 1]), *change.dob);
    if (change.exception)
        f.setText(L(kParties[party - 1].exception), *change.exception);
}

// Copies the first character of the exception code into the flags, at position 5 for party 1 and 6
// for party 3. A code "12" for party 3 puts '1' at position 6. An empty code leaves the flag as it
// was, and at(0) depends on that test.
void TRegtEntryDldv::ExceptionLeft(int party)
{
    if (party != 1 && party != 3)
        return;
    const QString code = HasRow() ? TDatasetFields(Row()).text(L(kParties[party - 1].exception)).trimmed() : QString();
    if (code.isEmpty() || !m_ensureEditing())
        return;
    const QScopedValueRollback<bool> writing(m_writing, true);
    WriteFlag(party == 1 ? 5 : 6, code.at(0));
}

// Only watches: the event goes on to the combo box. A combo that was not found is null in the
// array and matches no watched object.
bool TRegtEntryDldv::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        for (int p = 1; p <= 4; ++p)
            if (watched == m_exceptionCombos[p - 1])
                ExceptionLeft(p);
    }
    return QObject::eventFilter(watched, event);
}

// Either button shows the records of all four parties, read from the row at that moment.
void TRegtEntryDldv::ShowPOAInfo(bool lessees)
{
    Q_UNUSED(lessees);
    if (!HasRow())
        return;
    const QString section9 = TDatasetFields(Row()).text(QStringLiteral("Section9"));
    DisplayPOA(m_form, PoaInfoText(PoaRecord(section9, 1)), PoaInfoText(PoaRecord(section9, 2)),
               PoaInfoText(PoaRecord(section9, 3)), PoaInfoText(PoaRecord(section9, 4)));
}
