// Answers to recover-list requests (RLST) and inventory actions (INVA).
#include "SimLayouts.h"
#include "SimRules.h"

namespace hostsim
{
namespace
{

// Most entries one list answer carries, shared by all SimRules objects in the process.
int g_pageSize = 255;

// An empty text passes, so either end of the date range may be left out.
bool dateOrEmpty(const QString& text)
{
    return text.isEmpty() || (text.size() == 8 && QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid());
}

// Inventory action codes and the status each one gives an item.
struct Action {
    const char* code;
    const char* status;
};
// "A" is not in the table because inventoryAction() accepts it before the lookup and changes
// nothing for it.
constexpr Action Actions[] = {{"SA", inv::Available},       {"SM", inv::Missing}, {"SD", inv::Damaged},
                              {"SR", inv::ReturnedToState}, {"SIM", inv::Issued}, {"SPD", inv::Damaged},
                              {"SOB", inv::Obsolete}};

} // namespace

// The lower limit of 1 matters: with a page size of 0 the next offset would equal the current one
// and a caller would never reach the end of the list.
void setRecoverListPageSize(int size)
{
    g_pageSize = std::clamp(size, 1, 255);
}

// Answers one page of a list. The position travels in the record: RegCertFee brings the offset to
// start from and takes back the next one, so no cursor is kept here and the whole list is fetched
// again for each page.
SimAnswer SimRules::recoverList(SimRecord& r)
{
    if (r.get(TransType) != QLatin1String("RLST"))
        return {true, QStringLiteral("UNKNOWN TRANSACTION TYPE %1").arg(r.get(TransType))};
    const QString from = r.get(rlst::FromDate), to = r.get(rlst::ToDate);
    if (!dateOrEmpty(from) || !dateOrEmpty(to))
        return refused(r, QStringLiteral("1"), {QStringLiteral("DATE RANGE IS NOT VALID")});
    const QString type = r.get(rlst::ReqTransType);
    QStringList controls;
    if (type == QLatin1String("P"))
        controls = m_state.controls(m_company, {QStringLiteral("P")}, from, to);
    else if (type == QLatin1String("R"))
        controls = m_state.controls(m_company, {QStringLiteral("T")}, from, to);
    else if (type == QLatin1String("A"))
        controls = m_state.controls(m_company, {QStringLiteral("P"), QStringLiteral("T")}, from, to);
    else if (type == QLatin1String("I"))
        controls = m_state.inquiryReferences(m_company, from, to);
    else
        return refused(r, QStringLiteral("1"), {QStringLiteral("REQUEST TYPE %1 IS NOT VALID").arg(type)});
    // An empty list is an accepted answer with code "3", not a refusal.
    if (controls.isEmpty()) {
        r.set(rlst::RegCertFee, QString());
        return accepted(r, QStringLiteral("3"), {QStringLiteral("NO RECORDS AVAILABLE")});
    }
    bool ok = false;
    // An empty or unreadable offset leaves ok false and starts at the first entry; a negative one
    // is raised to 0.
    const int offset = std::max(0, r.get(rlst::RegCertFee).toInt(&ok));
    const QStringList page = controls.mid(ok ? offset : 0, g_pageSize);
    QString blob;
    // Each entry fills exactly eight characters, so the blob can be cut by position; two entries
    // and the closing "*" make 17.
    for (const QString& c : page)
        blob += c.left(8).leftJustified(8, QLatin1Char(' '));
    r.set(rlst::ControlBlob, blob + QLatin1Char('*'));
    const int next = (ok ? offset : 0) + static_cast<int>(page.size());
    // With 600 entries and pages of 255, the answers carry offsets "255" and "510" with code "4",
    // then the last 90 entries with an empty offset and code "0".
    const bool more = next < controls.size();
    r.set(rlst::RegCertFee, more ? QString::number(next) : QString());
    return accepted(r, more ? QStringLiteral("4") : QStringLiteral("0"));
}

// Works in two passes: the first checks the three slots and collects the changes, the second
// stores them. Nothing is stored before every slot has passed.
SimAnswer SimRules::inventoryAction(SimRecord& r)
{
    if (r.get(TransType) != QLatin1String("INVA"))
        return {true, QStringLiteral("UNKNOWN TRANSACTION TYPE %1").arg(r.get(TransType))};
    QStringList problems;
    QList<InventoryItem> changes;
    int actions = 0;
    for (int i = 0; i < inva::ItemCount; ++i) {
        const int section = inva::FirstItemSection + i;
        const QString code = r.get({section, 1}), type = r.get({section, 2}), serial = r.get({section, 3});
        // An empty slot does not count as an action, while "A" does, so a request with only "A" is
        // accepted.
        if (code.isEmpty())
            continue;
        ++actions;
        if (code == QLatin1String("A"))
            continue; // accepted as it is
        const Action* action = nullptr;
        for (const Action& a : Actions) {
            if (code == QLatin1String(a.code))
                action = &a;
        }
        if (!action)
            problems << QStringLiteral("ACTION %1 IS NOT VALID").arg(code);
        else if (!m_state.item(m_company, type, serial))
            problems << QStringLiteral("SERIAL %1 TYPE %2 IS NOT IN INVENTORY").arg(serial, type);
        else
            changes << InventoryItem{m_company, type, serial, QLatin1String(action->status), QString(), QString()};
    }
    if (actions == 0)
        problems << QStringLiteral("NO INVENTORY ACTION GIVEN");
    if (!problems.isEmpty())
        return refused(r, QStringLiteral("1"), problems); // all or nothing
    for (const InventoryItem& c : changes) {
        // An item that becomes available again has its control cleared; any other status records
        // the control sent with the request.
        const bool available = c.status == QLatin1String(inv::Available);
        m_state.setItem(m_company, c.type, c.serial, c.status, available ? QString() : r.get(inva::Control));
    }
    return accepted(r, QStringLiteral("0"));
}

} // namespace hostsim
