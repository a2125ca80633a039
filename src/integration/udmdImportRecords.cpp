// The buffer road of the deal-import module: picking, importing and storing buffer lines.
#include "Lib/dictionary/uDMDataDictionary.h"
#include "integration/ImportMapping.h"
#include "integration/ImportSelection.h"
#include "integration/udmdImport.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/db/WorkstationLocks.h"
#include "platform/ui/DialogService.h"
#include "processing/records/udmdXoqProcess.h"

#include <QScopeGuard>

using kyx::db::Dataset;
using kyx::db::Field;
using kyx::db::Session;

// Wires the registration table's events, then turns lines of the deal buffer into registrations.
// ImportLines takes each chosen line through GetRecord, which parses it, places tblRegt on a new
// or replaceable row, fills and completes the row, and posts it through PostImported. Posted lines
// wait in m_pending and leave sDataBuffer only when CommitBatch has committed their rows, so a
// rollback leaves the deals in the buffer. PostImported and the ZIP and vehicle helpers also serve
// the staged roads, and m_road tells the shared steps which road is running.
TdmdImport::TdmdImport(TdmProcess* process, Session* session, const TdmDataDictionary* dictionary,
                       TdmDDV* sharedData, QObject* parent)
    : TdmCustomImport(process, session, sharedData, parent)
{
    // Without a dictionary the table gets no encryptor here, and EncipherOwnerFields then throws
    // on the first filled owner field rather than let it be stored in clear.
    if (dictionary != nullptr)
        tblRegt->SetEncBase(dictionary->cebDMD);
    tblRegt->OnNewRecord = [this](Dataset& d) { tblRegtNewRecord(d); };
    tblRegt->BeforePost = [this](Dataset& d) { tblRegtBeforePost(d); };
}

TdmdImport::~TdmdImport() = default;

// ---- the selection ----

void TdmdImport::GetSelectionList(QList<TBufferLine>& Buffer)
{
    // The selection works on the caller's Buffer and goes either straight to import or to the
    // window; with neither a direct import nor a window, no line is touched.
    TImportSelection selection(*this, Buffer);
    if (!Settings().ShowImportedRecords) {
        selection.Import(selection.AllLines());
        // No window shows the deals, so what they lost is told here.
        if (const QString notes = selection.NotesMessage(); !notes.isEmpty())
            MessageDlg(notes, mtWarning, mbOK);
        return;
    }
    IImportUi* ui = Ui();
    if (ui == nullptr) {
        TellOnce(QStringLiteral("Deal import: the import dialog is not available; the deals stay in the buffer."));
        return;
    }
    ui->RunSelection(selection);
}

void TdmdImport::DeleteLines(const QList<int>& lineIds)
{
    // Lines are found by Id because each removal shifts the positions behind it. The text goes to
    // m_consumed just as for a stored line, and an id no longer in the buffer is passed over.
    for (int id : lineIds) {
        for (qsizetype i = 0; i < sDataBuffer.size(); ++i) {
            if (sDataBuffer[i].Id == id) {
                m_consumed << sDataBuffer[i].Text;
                sDataBuffer.removeAt(i);
                break;
            }
        }
    }
}

void TdmdImport::ImportRecords(QStringList& ControlList)
{
    // Each control takes the first remaining line whose control number is exactly that one.
    QList<int> ids;
    QStringList controls;
    QList<int> taken;
    for (const QString& control : ControlList) {
        for (const TBufferLine& line : sDataBuffer) {
            if (line.Readable && line.Control == control && !taken.contains(line.Id)) {
                ids << line.Id;
                controls << control;
                taken << line.Id;
                break;
            }
        }
    }
    // ids and controls run in parallel, so the stored ids can be turned back into control numbers.
    // The caller's list is both input and result: afterwards it holds only the controls whose rows
    // were committed.
    const QList<int> stored = ImportLines(ids);
    ControlList.clear();
    for (int i = 0; i < ids.size(); ++i) {
        if (stored.contains(ids[i]))
            ControlList << controls[i];
    }
}

namespace
{
// A batch is committed after this many rows or this long, whichever comes first: other workstations wait for
// the write lock at most about this long.
constexpr int kBatchRows = 100;
// Both limits are tested after a row is added, so one slow row can carry a batch past this time.
// At 10 ms a row the time closes the batch after about 25 rows; at 1 ms a row the count closes it
// at 100.
constexpr qint64 kBatchMs = 250;
} // namespace

void TdmdImport::BeginBatch()
{
    // Called before each line, but only the first call after a commit opens a transaction and
    // restarts the clock, so the time runs from the batch's first line.
    if (m_batch)
        return;
    m_batch.emplace(DbSession(), QStringLiteral("Deal import"));
    m_batchClock.start();
}

void TdmdImport::CommitBatch()
{
    // The commit comes first: if it throws, neither the buffer nor the result lists have changed.
    // With no batch open, pending lines are still settled, which happens after a replacement,
    // since PostImported then committed that row in a transaction of its own.
    if (m_batch) {
        m_batch->Commit();
        m_batch.reset();
    }
    // The rows are stored: only now do their lines leave the buffer.
    for (const TPendingLine& p : m_pending) {
        m_consumed << p.text;
        LastImported << p.control;
        m_stored << p.id;
        for (qsizetype i = 0; i < sDataBuffer.size(); ++i) {
            if (sDataBuffer[i].Id == p.id) {
                sDataBuffer.removeAt(i);
                break;
            }
        }
    }
    m_pending.clear();
}

void TdmdImport::DropBatch()
{
    // The lines behind the rolled-back rows are still in sDataBuffer, because only CommitBatch
    // takes them out, so forgetting them here leaves them ready for another import.
    m_batch.reset(); // rolls back
    m_pending.clear();
}

QList<int> TdmdImport::ImportLines(const QList<int>& lineIds)
{
    // The ids returned are those CommitBatch has settled. A true from GetRecord only means that
    // the row was posted, possibly inside a batch still open.
    m_stored.clear();
    ImportResult.Clear();
    IImportUi* ui = Ui();
    const bool progress = ui != nullptr && lineIds.size() > 4;
    if (progress)
        ui->ProgressShow(int(lineIds.size()));
    tblRegt->Open();
    auto done = qScopeGuard([&] {
        DropBatch(); // only when an error ends the loop: a finished loop has committed
        tblRegt->Close();
        if (progress)
            ui->ProgressHide();
    });
    int position = 0;
    for (int id : lineIds) {
        if (progress)
            ui->ProgressPosition(++position);
        // A copy, not a reference: GetRecord can commit the running batch before it asks the
        // clerk, and that commit removes entries from sDataBuffer. If no line has the id, the copy
        // keeps its initial Id and a negative one is skipped below.
        TBufferLine line;
        for (const TBufferLine& candidate : sDataBuffer) {
            if (candidate.Id == id)
                line = candidate;
        }
        if (line.Id < 0)
            continue;
        BeginBatch();
        // A line that is refused or fails adds nothing to m_pending and does not end the run; the
        // batch stays open for the next line.
        if (!GetRecord(line.Text))
            continue;
        m_pending << TPendingLine{id, line.Text, line.Control};
        if (m_pending.size() >= kBatchRows || m_batchClock.elapsed() >= kBatchMs)
            CommitBatch();
    }
    // Settles the last, partly filled batch. It must run before the guard above, which would roll
    // that batch back.
    CommitBatch();
    return m_stored;
}

// ---- one line ----

bool TdmdImport::LocateForImport(const QString& control, bool& found)
{
    // On true the table is in insert or edit state, ready to be filled; on false it was not put
    // into either. The caller passes found on to PostImported, where only an insert needs the
    // check for a duplicate control.
    found = tblRegt->Locate(QStringLiteral("Control"), control);
    if (!found) {
        tblRegt->Insert();
        return true;
    }
    const QString status = tblRegt->FieldByName(QStringLiteral("TransactionStatus"))->AsString().left(1);
    const bool incomplete = status == QLatin1String("I") || status == QLatin1String("J");
    const bool validated = status == QLatin1String("N") || status == QLatin1String("O");
    if (!incomplete && !validated) {
        // Never replaced; logged so that a line that can never leave the buffer is not a mystery.
        Log(QStringLiteral("Deal import, control %1: the registration exists with status %2 and is not replaced; "
                           "the deal stays in the buffer.")
                .arg(control, status));
        return false;
    }
    // Rows posted so far become final here, whatever the clerk answers. The replacing row is then
    // posted with no batch around it, in PostImported's own transaction.
    CommitBatch(); // no lock is held while the clerk decides
    if (MessageDlg(QStringLiteral("Record ") + control + QStringLiteral(" Exists") + QStringLiteral("\r") +
                       QStringLiteral("Do you want to replace it?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    tblRegt->Edit();
    return true;
}

bool TdmdImport::GetRecord(const QString& Line)
{
    // Set before anything is posted, because tblRegtBeforePost derives MsgInd from the road and
    // PostImported words its log line by it.
    m_road = Road::Buffer;
    QString problem;
    // Keys and values are both read in upper case. The buffer's own text is not altered, and it is
    // that text which later goes to m_consumed.
    const auto parsed = TBufferDeal::Parse(Line.toUpper(), &problem);
    if (!parsed) {
        Log(QStringLiteral("Deal import: a buffer line is not imported: %1.").arg(problem));
        return false;
    }
    const TBufferDeal& deal = *parsed;
    const QString control = deal.Control();
    if (control.isEmpty()) {
        Log(QStringLiteral("Deal import: a buffer line without a control number (imp_Control) is not imported."));
        return false;
    }
    ImportResult.Begin(control);
    bool found = false;
    if (!LocateForImport(control, found))
        return false;
    try {
        // Runs ahead of the deal's values, so that whatever the deal supplies is written last and
        // wins.
        DoAfterAppend();
        ApplyBufferDeal(*tblRegt, deal, FINIMaps, [&](const TImportNote& note) { NoteValue(control, note); });
        NoteVin(control, tblRegt->FieldByName(QStringLiteral("VehVIN"))->AsString());
        // Comes after the deal's values on purpose: what the VIN and ZIP lookups return replaces
        // the make, year, body, fuel and state given in the deal.
        DoBeforePost();
        if (PostImported(control, !found))
            return true;
    } catch (const std::exception& e) {
        // Takes the table out of its insert or edit state, so that the next line can be located
        // and filled.
        tblRegt->Cancel();
        Log(QStringLiteral("Deal import, control %1: the row was not stored: %2")
                .arg(control, QString::fromUtf8(e.what())));
    }
    // Reached when the post was refused or threw: the notes gathered for this deal concern a row
    // that does not exist. Their log lines remain.
    ImportResult.Forget(control);
    return false;
}

// A value the row does not hold as the deal gave it: logged, and kept for the clerk.
void TdmdImport::NoteValue(const QString& control, const TImportNote& note)
{
    const QString column = note.Column;
    switch (note.What) {
    case TImportNote::LeftEmpty:
        Log(QStringLiteral("Deal import, control %1: the value \"%2\" of %3 %4; the deal is imported without %5.")
                .arg(control, note.Value, note.Key, note.Problem, column));
        break;
    case TImportNote::Cut:
        Log(QStringLiteral("Deal import, control %1: the value \"%2\" of %3 %4; %5 holds its beginning.")
                .arg(control, note.Value, note.Key, note.Problem, column));
        break;
    case TImportNote::Kept:
        Log(QStringLiteral("Deal import, control %1: the value \"%2\" of %3 %4; %5 keeps it as given.")
                .arg(control, note.Value, note.Key, note.Problem, column));
        break;
    }
    ImportResult.Add(control, note);
}

// The deal's VIN is stored as it came; one that cannot be a VIN is told to the clerk with the deal.
void TdmdImport::NoteVin(const QString& control, const QString& vin)
{
    const QString problem = ImportedVinProblem(vin);
    if (!problem.isEmpty())
        NoteValue(control, TImportNote{QStringLiteral("imp_VehVIN"), QStringLiteral("VehVIN"), vin, problem,
                                       TImportNote::Kept});
}

bool TdmdImport::PostImported(const QString& control, bool inserting, const std::function<void()>& alsoInside)
{
    // Expects tblRegt in insert or edit state with its fields filled. It returns false only when
    // an insert finds the control taken; other failures arrive as exceptions, which both callers
    // catch in order to cancel the row.
    kyx::db::Transaction tx(DbSession(), QStringLiteral("Deal import"));
    // The control's check, the id's draw and the insert run one workstation at a time, under the lock the
    // registrations keyed at any workstation are drawn under (held to the end of the batch's transaction).
    kyx::db::LockDraw(DbSession(), Session::dbCompany, kRegtTable);
    if (inserting) {
        // Under the lock: another workstation may have stored this control since the table was opened.
        int taken = 0;
        // Both tables count. A control held only in RegtPg also stops the insert, although the
        // earlier search looked through tblRegt alone.
        for (const char* table : {"Regt", "RegtPg"})
            taken +=
                DbSession()
                    .SelectValue(
                        QStringLiteral("select count(*) from %1 where Control = :Control").arg(QLatin1String(table)),
                        {control}, Session::dbCompany)
                    .toInt();
        if (taken > 0) {
            tx.Rollback();
            tblRegt->Cancel();
            Log(QStringLiteral("Deal import, control %1: a registration with this control number exists already; "
                               "the deal stays %2.")
                    .arg(control, m_road == Road::Buffer ? QStringLiteral("in the buffer") : QStringLiteral("staged")));
            return false;
        }
    }
    // The id is drawn afresh from the highest one stored, and drawn again should another workstation take it.
    if (TdmdXoqProcess* numbering = NumberSource())
        numbering->PostNewReg(*tblRegt);
    else
        tblRegt->Post();
    // Extra work of the caller joins the same transaction before the commit. The staged roads
    // delete their staging row here; if that throws, the registration is not committed either.
    if (alsoInside)
        alsoInside();
    tx.Commit();
    return true;
}

// ---- finishing a buffer row ----

void TdmdImport::DoBeforePost()
{
    // The final false leaves the deal's year as given unless the VIN lookup supplies one; the
    // staged roads pass true and have it converted first.
    ExplodeVehicle(
        QStringLiteral("VehVIN"),
        {QStringLiteral("VehMake"), QStringLiteral("VehYear"), QStringLiteral("VehBody"), QStringLiteral("VehFuel")},
        false);
    ExplodeVehicle(QStringLiteral("TradeVIN"),
                   {QStringLiteral("TradeMake"), QStringLiteral("TradeYear"), QStringLiteral("TradeBody"), QString()},
                   false);
    for (const auto& [zip, state] : {std::pair{u"OwnZip", u"OwnState"}, std::pair{u"LeaseZIP", u"LeaseState"},
                                     std::pair{u"Lien1ZIP", u"Lien1State"}, std::pair{u"Lien2ZIP", u"Lien2State"}})
        ExplodeZipState(QString::fromUtf16(zip), QString::fromUtf16(state));
    Field* tag = tblRegt->FieldByName(QStringLiteral("PlateTagCode"));
    // The default fills only an empty code. It has to be in place before the post, since
    // tblRegtBeforePost derives the deal type from it: L gives TO, and an unlisted code gives TR1
    // or TR2.
    if (tag->AsString().isEmpty())
        SetFieldFromImportText(*tag, Settings().DefaultImportedTransactionType);
    SetNameCounts();
}

void TdmdImport::ExplodeZipState(const QString& zipColumn, const QString& stateColumn)
{
    Field* zip = tblRegt->FindField(zipColumn);
    Field* state = tblRegt->FindField(stateColumn);
    if (zip == nullptr || state == nullptr)
        return;
    const QString code = zip->AsString().trimmed();
    // Three outcomes: an empty ZIP clears the state, even one the deal supplied; a failed lookup
    // keeps the state; a successful one overwrites it.
    if (code.isEmpty()) {
        state->Clear();
        return;
    }
    const std::optional<QString> found = Vehicles().ZipState(code);
    if (!found) {
        Log(QStringLiteral("Deal import: the state of ZIP code %1 cannot be looked up; %2 is kept.")
                .arg(code, stateColumn));
        return;
    }
    SetFieldFromImportText(*state, *found);
}

// columns: make, year, body, fuel (an empty name: no such column).
void TdmdImport::ExplodeVehicle(const QString& vinColumn, const QStringList& columns, bool fourDigitYear)
{
    Field* vin = tblRegt->FindField(vinColumn);
    // Done before the VIN is tested, so a row without a VIN gets its year converted too. A year
    // decoded from the VIN later replaces the converted one.
    if (fourDigitYear) {
        if (Field* year = tblRegt->FindField(columns[1]); year && !year->IsNull())
            SetFieldFromImportText(*year, Conv4DigitYear(year->AsString()));
    }
    if (vin == nullptr || vin->AsString().trimmed().isEmpty())
        return;
    const std::optional<QStringList> decoded = Vehicles().DecodeVin(vin->AsString().trimmed());
    if (!decoded)
        return;
    const QStringList names = {QStringLiteral("Make"), QStringLiteral("Year"), QStringLiteral("Body"),
                               QStringLiteral("Fuel")};
    // names and columns are matched by position, so callers must pass make, year, body and fuel in
    // that order, with an empty string where the table has no such column.
    for (int i = 0; i < names.size(); ++i) {
        Field* target = columns[i].isEmpty() ? nullptr : tblRegt->FindField(columns[i]);
        if (target == nullptr)
            continue;
        for (const QString& line : *decoded) {
            // The text before the first equals sign is the name and everything after it the value:
            // "Year=2019" puts 2019 into the second column, and "Body=4D=X" would give 4D=X. The
            // first matching line wins; a name not decoded leaves its column alone.
            if (line.section(u'=', 0, 0).compare(names[i], Qt::CaseInsensitive) == 0) {
                SetFieldFromImportText(*target, line.section(u'=', 1));
                break;
            }
        }
    }
}

void TdmdImport::SetNameCounts()
{
    auto field = [this](const char* name) { return tblRegt->FieldByName(QString::fromLatin1(name)); };
    auto filled = [&](const char* name) { return !field(name)->AsString().trimmed().isEmpty(); };
    // The second last name alone decides for two owners, whether or not the first is filled. A
    // first name beside it gives type I; without one the type is C.
    if (filled("Own2LastName")) {
        field("OwnNames")->SetAsInteger(2);
        field("Own2Type")->SetAsString(filled("Own2FirstName") ? QStringLiteral("I") : QStringLiteral("C"));
    } else {
        field("Own2Type")->Clear();
        // Read before the count is rewritten: a count of 1 already in the row survives a missing
        // last name, while a 2 without any last name is cleared.
        const bool wasOne = field("OwnNames")->AsString() == QLatin1String("1");
        if (filled("Own1LastName") || wasOne)
            field("OwnNames")->SetAsInteger(1);
        else
            field("OwnNames")->Clear();
    }
    // Same rule as for the owners, except that an earlier count of 1 is not kept when LeaseName is
    // empty.
    if (filled("Lease2Name")) {
        field("LeaseNames")->SetAsInteger(2);
        field("Lease2NameType")->SetAsString(filled("Lease2FirstName") ? QStringLiteral("I") : QStringLiteral("C"));
    } else {
        field("Lease2NameType")->Clear();
        if (filled("LeaseName"))
            field("LeaseNames")->SetAsInteger(1);
        else
            field("LeaseNames")->Clear();
    }
    // Adds the two tests, so a second lienholder without a first counts as 1. With neither, the
    // column holds 0 and is not cleared as the other two counts are.
    field("LienNames")->SetAsInteger(int(filled("Lien1LastName")) + int(filled("Lien2LastName")));
}
