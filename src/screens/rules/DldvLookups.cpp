#include "screens/rules/DldvLookups.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"

#include <QRegularExpression>

using kyx::db::Query;
using kyx::db::Session;

namespace dldv
{

QStringList StateItems(Session& session, bool withSpecial)
{
    Query q(&session, Session::dbTbls,
            QStringLiteral("select distinct Code, Description from Lookup where TableName = :TableName"));
    q.ParamByName(QStringLiteral("TableName"))->SetAsString(QStringLiteral("STATECODE"));
    q.Open();
    QStringList items;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString code = q.FieldByName(QStringLiteral("Code"))->AsString().trimmed();
        if (!withSpecial && (code == u"GV" || code == u"XX"))
            continue;
        items << code + QStringLiteral(" | ") + q.FieldByName(QStringLiteral("Description"))->AsString().trimmed();
    }
    q.Close();
    items.sort();
    items.removeDuplicates();
    return items;
}

int StateIndex(const QStringList& items, const QString& code)
{
    const QString wanted = code.trimmed().toUpper();
    if (wanted.isEmpty())
        return -1;
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).section(QLatin1Char('|'), 0, 0).trimmed() == wanted)
            return i;
    return -1;
}

bool ValidZip(const QString& zip)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{5}$"));
    return digits.match(zip).hasMatch();
}

QList<TZipCity> ZipCities(Session& session, const QString& zip)
{
    if (!ValidZip(zip))
        return {};
    Query q(&session, Session::dbTbls, QStringLiteral("select city, state from ZipCodes where zipcode = :Zip"));
    q.ParamByName(QStringLiteral("Zip"))->SetAsString(zip);
    q.Open();
    QList<TZipCity> rows;
    for (q.First(); !q.Eof(); q.Next())
        rows << TZipCity{q.FieldByName(QStringLiteral("city"))->AsString().trimmed(),
                         q.FieldByName(QStringLiteral("state"))->AsString().trimmed()};
    q.Close();
    return rows;
}

} // namespace dldv
