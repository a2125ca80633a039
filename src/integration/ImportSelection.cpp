/*
 * Keeps the list of buffer lines a clerk can pick from, each with its status, and passes the
 * picked ones to the import module. Import moves a line from Available or Failed through Pending
 * to Successful or Failed; NotesMessage then reads the module's ImportResult for the lines stored
 * last. Lines are named by their id throughout, since positions in the list shift when Delete
 * takes one out.
 */
#include "integration/ImportSelection.h"

#include "integration/KyxImpConst.h"
#include "integration/udmdImport.h"

const QString TImportSelection::kAvailable = QStringLiteral("Available");
const QString TImportSelection::kPending = QStringLiteral("Pending");
const QString TImportSelection::kSuccessful = QStringLiteral("Successful");
const QString TImportSelection::kFailed = QStringLiteral("Failed");

TImportSelection::TImportSelection(TdmdImport& module, const QList<TBufferLine>& buffer) : m_module(module)
{
    for (const TBufferLine& line : buffer) {
        if (!line.Readable)
            continue;
        // The parse result is used without a test, which relies on Readable being set only for
        // lines that Parse accepts.
        const auto deal = TBufferDeal::Parse(line.Text);
        TImportItem item;
        item.LineId = line.Id;
        item.Control = line.Control;
        item.Name = deal->Value(u"imp_Buyer1LastName");
        const QString first = deal->Value(u"imp_Buyer1FirstName");
        if (!first.isEmpty())
            item.Name += QStringLiteral(", ") + first;
        item.VIN = deal->Value(u"imp_VehVIN");
        item.Status = kAvailable;
        m_items << item;
    }
}

int TImportSelection::IndexOfLine(int lineId) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].LineId == lineId)
            return i;
    }
    return -1;
}

QList<int> TImportSelection::AllLines() const
{
    QList<int> ids;
    for (const TImportItem& item : m_items)
        ids << item.LineId;
    return ids;
}

void TImportSelection::Import(const QList<int>& lineIds)
{
    QList<int> picked;
    for (int id : lineIds) {
        const int i = IndexOfLine(id);
        // Unknown ids and lines already stored are passed over; a failed line may be tried again.
        if (i >= 0 && m_items[i].Status != kSuccessful) {
            m_items[i].Status = kPending;
            picked << id;
        }
    }
    if (picked.isEmpty())
        return;
    const QList<int> stored = m_module.ImportLines(picked);
    // Replaced by each run that reaches the module, so after a run that stored nothing
    // NotesMessage is empty.
    m_lastStored.clear();
    for (int id : picked) {
        TImportItem& item = m_items[IndexOfLine(id)];
        item.Status = stored.contains(id) ? kSuccessful : kFailed;
        if (item.Status == kSuccessful) {
            CompleteControls << item.Control;
            m_lastStored << id;
            item.Notes.clear();
            for (const TImportNote& note : m_module.ImportResult.NotesOf(item.Control))
                item.Notes << note.Text();
        }
    }
}

QString TImportSelection::NotesMessage() const
{
    QList<std::pair<QString, QString>> deals;
    for (int id : m_lastStored) {
        const int i = IndexOfLine(id);
        if (i >= 0)
            deals.append({m_items[i].Control, m_items[i].Name});
    }
    return m_module.ImportResult.ClerkMessage(deals);
}

void TImportSelection::Delete(const QList<int>& lineIds)
{
    QList<int> gone;
    for (int id : lineIds) {
        // Looked up afresh for each id because removeAt moves the later items; an id given twice
        // is not found the second time.
        const int i = IndexOfLine(id);
        if (i < 0 || m_items[i].Status == kSuccessful)
            continue; // an imported line has left the buffer already
        m_items.removeAt(i);
        gone << id;
    }
    m_module.DeleteLines(gone);
}
