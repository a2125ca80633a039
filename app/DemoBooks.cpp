/*
 * Writes the settings that point the accounting link, the direct import and the web suite at the
 * demo's simulated peers. Ports come from environment variables, with 0 standing for no peer, and
 * the functions that take a port do nothing without one. Each function first looks at what is
 * stored and steps back where another choice has been made, so repeated calls keep a workstation's
 * own settings. SetUpDemoBooks writes the connection row without a port; FollowDemoAdpPeer later
 * recognises that row by its host and user and brings its port up to date.
 */
#include "DemoBooks.h"

#include "framework/cCustomKyxAppl.h"
#include "framework/cKyxSettings.h"
#include "integration/AIProgram.h"
#include "integration/udmdAI.h"
#include "integration/udmdAWS.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <exception>

namespace
{

// A port a variable of the demo's script names; 0 when it names none.
int ScriptPort(const char* variable)
{
    // A variable that is unset or not a number leaves ok false; 65535 is the highest port let
    // through, and 65536 gives 0.
    bool ok = false;
    const int port = qEnvironmentVariableIntValue(variable, &ok);
    return ok && port > 0 && port < 65536 ? port : 0;
}

// The first definition of each template use, by its ElementType code.
QHash<QString, QVariant> FirstOfEachUse(const TdmdAI& data)
{
    // Maps a use to the SeqNo of its definition. The contains test matters because QHash::insert
    // would replace the earlier entry, leaving the last definition instead of the first.
    QHash<QString, QVariant> first;
    for (const TAIRow& d : data.Rows(TdmdAI::AIPostTmpltDef)) {
        const QString use = d.Text(QStringLiteral("ElementType"));
        if (!use.isEmpty() && !first.contains(use))
            first.insert(use, d.Value(QStringLiteral("SeqNo")));
    }
    return first;
}

} // namespace

// Fills the posting template's header and first detail line with the sequence numbers of the
// definitions for each use. Header and lines are judged separately, so one already filled in is
// kept while the other is still set up. A use with no definition yields an invalid QVariant.
void SetUpDemoTemplate(TdmdAI& data)
{
    for (const QString& table : {TdmdAI::AIPostTmpltDef, TdmdAI::AIPostTmpltHdr, TdmdAI::AIPostTmpltDtl})
        data.Open(table);
    const QHash<QString, QVariant> use = FirstOfEachUse(data);
    const QList<TAIRow> header = data.Rows(TdmdAI::AIPostTmpltHdr);
    if (!header.isEmpty() && TdmdAI::IsBlankTemplateRow(TdmdAI::AIPostTmpltHdr, header.first())) {
        data.Update(TdmdAI::AIPostTmpltHdr, header.first().RowId,
                    {{QStringLiteral("SourceCo"), use.value(QStringLiteral("CompanyNo"))},
                     {QStringLiteral("JournalNo"), use.value(QStringLiteral("JournalNo"))},
                     {QStringLiteral("AcctgDate"), use.value(QStringLiteral("Date"))},
                     {QStringLiteral("DocType"), use.value(QStringLiteral("DocType"))},
                     {QStringLiteral("ReferNo"), use.value(QStringLiteral("Refer"))}});
        data.UpdateVersion(TdmdAI::AIPostTmpltHdr);
    }
    const QList<TAIRow> lines = data.Rows(TdmdAI::AIPostTmpltDtl);
    // One line that is not blank keeps all of them untouched. all_of is also true for an empty
    // list, hence the isEmpty test before first() is called.
    const bool noLine = std::all_of(lines.cbegin(), lines.cend(), [](const TAIRow& line) {
        return TdmdAI::IsBlankTemplateRow(TdmdAI::AIPostTmpltDtl, line);
    });
    if (!lines.isEmpty() && noLine) {
        data.Update(TdmdAI::AIPostTmpltDtl, lines.first().RowId,
                    {{QStringLiteral("TargetCo"), use.value(QStringLiteral("CompanyNo"))},
                     {QStringLiteral("AccountNo"), use.value(QStringLiteral("AccountNo"))},
                     {QStringLiteral("Sign1"), use.value(QStringLiteral("Sign"))},
                     {QStringLiteral("Amount1"), use.value(QStringLiteral("Amount")).toString()}});
        data.UpdateVersion(TdmdAI::AIPostTmpltDtl);
    }
}

int DemoAdpPort()
{
    return ScriptPort("KYX_DEMO_ADP_PORT");
}

// Returns true when the stored connection is the demo's own, whether or not its port had to
// change; false means there is no port, no row, or a row with another host or user.
bool FollowDemoAdpPeer(TdmdAI& data, int port)
{
    if (port <= 0)
        return false;
    data.Open(TdmdAI::AdpAcctgIntrfc);
    const QList<TAIRow> rows = data.Rows(TdmdAI::AdpAcctgIntrfc);
    if (rows.isEmpty())
        return false;
    const TAIRow& row = rows.first();
    if (row.Text(QStringLiteral("HostDmsIpAddress")).trimmed() != QLatin1String(kDemoAdpHost) ||
        row.Text(QStringLiteral("UserID")).trimmed() != QLatin1String(kDemoAdpUser))
        return false;
    const QString text = QString::number(port);
    // Writes only when the port differs, so an unchanged port causes no update.
    if (row.Text(QStringLiteral("PortNumber")).trimmed() != text)
        data.Update(TdmdAI::AdpAcctgIntrfc, row.RowId, {{QStringLiteral("PortNumber"), text}});
    return true;
}

bool DemoDealerPeersRun()
{
    return qEnvironmentVariableIntValue("KYX_DEMO_DEALER_PEERS") == 1;
}

// Returns whether the accounting link is enabled at the end, not whether anything was written.
// With ADP already chosen the connection row is left alone and only blank template rows are
// filled; with any other interface chosen nothing is touched.
bool SetUpDemoBooks(TCustomKYXApplication& app, const TdmDataDictionary* dictionary)
{
    try {
        TKyxSettings settings;
        const int chosen = settings.GetAcctInterface();
        if (chosen != aiNone && chosen != aiADP)
            return false;
        TdmdAI data(ProgramAIEnvironment(&app, dictionary));
        if (chosen == aiNone) {
            data.Open(TdmdAI::AdpAcctgIntrfc);
            const QList<TAIRow> rows = data.Rows(TdmdAI::AdpAcctgIntrfc);
            // The password is the simulator's demo password; the module keeps it enciphered.
            const QHash<QString, QVariant> values{{QStringLiteral("UserID"), QString::fromLatin1(kDemoAdpUser)},
                                                  {QStringLiteral("LoginPassword"), QStringLiteral("demo")},
                                                  {QStringLiteral("HostDmsIpAddress"), QString::fromLatin1(kDemoAdpHost)},
                                                  {QStringLiteral("GroupName"), QString::fromLatin1(kDemoAdpGroup)}};
            // A row left over while no interface is chosen is reused, its four values overwritten,
            // so no second connection row is added.
            if (rows.isEmpty())
                data.Append(TdmdAI::AdpAcctgIntrfc, values);
            else
                data.Update(TdmdAI::AdpAcctgIntrfc, rows.first().RowId, values);
            data.SetEnabled();
            // Comes after the row and the enabling: if either throws, the choice is still aiNone
            // and the next call runs this branch again.
            settings.SetAcctInterface(aiADP);
        }
        SetUpDemoTemplate(data);
        return data.GetEnabled();
    } catch (const std::exception& e) {
        // A failure derived from std::exception is logged and reported as false, so it does not
        // reach the caller.
        app.LogError(QString::fromLocal8Bit(e.what()), QStringLiteral("SetUpDemoBooks"));
        return false;
    }
}

void SetUpDemoDirectImport(const QString& companyCode)
{
    TKyxSettings settings;
    // A company that already names a DMS keeps all its direct-import settings, and a blank code
    // writes nothing.
    if (companyCode.trimmed().isEmpty() || !settings.GetDUQDMS(companyCode).trimmed().isEmpty())
        return;
    settings.SetDUQDMS(companyCode, QString::fromLatin1(kDemoDirectDms));
    settings.SetEnterpriseID(companyCode, QString::fromLatin1(kDemoEnterpriseId));
    settings.SetStoreID(companyCode, QString::fromLatin1(kDemoStoreId));
    // The import type is shared by the whole settings object, not per company, so it changes only
    // while no import extension is chosen.
    if (settings.GetImportExtension().trimmed().isEmpty())
        settings.SetImportDUQType(QStringLiteral("D"));
}

int DemoWebSuitePort()
{
    return ScriptPort("KYX_DEMO_WEB_SUITE_PORT");
}

bool SetUpDemoWebSuite(TdmdAWS& data, int port)
{
    if (port <= 0)
        return false;
    data.VerifyTableExists();
    TAWSSettingsRow row = data.Settings();
    // A copy taken before the row is changed: further down, an empty host still means first
    // set-up, even though the row by then holds the demo's host.
    const QString host = row.HostDmsIpAddress.trimmed();
    if (!host.isEmpty() && host != QLatin1String(kDemoWebSuiteHost))
        return false;
    if (host.isEmpty()) {
        row.Enabled = true;
        row.HostDmsIpAddress = QString::fromLatin1(kDemoWebSuiteHost);
        row.LoginName = QString::fromLatin1(kDemoWebSuiteUser);
        // Groups that already exist are kept; the demo's is added only to an empty list.
        if (data.Groups().isEmpty())
            data.AddGroup(QString::fromLatin1(kDemoWebSuiteGroup));
    }
    const QString text = QString::number(port);
    // Skips the save when the demo's host is stored with this port. A first set-up always goes on
    // to SaveSettings, since the host, login and enabled flag are still only in row.
    if (!host.isEmpty() && row.PortNumber == text)
        return true;
    row.PortNumber = text;
    data.SaveSettings(row);
    return true;
}

// Goes ahead when no import extension is chosen, which it then sets, or when ADP with the web
// suite already is. That choice stays even if the files looked for below are absent.
void SetUpDemoWebSuiteImport(const QString& importPath, const QString& stateCode)
{
    TKyxSettings settings;
    const QString extension = settings.GetImportExtension().trimmed();
    if (extension.isEmpty()) {
        settings.SetImportExtension(QStringLiteral("ADP"));
        settings.SetADPWebSuite(true);
    } else if (extension.compare(QLatin1String("ADP"), Qt::CaseInsensitive) != 0 || !settings.GetADPWebSuite()) {
        return;
    }
    // Either file already set keeps both, so a map is not paired with a style sheet from
    // elsewhere.
    if (!settings.GetImportXMLFile().isEmpty() || !settings.GetImportXSLTFile().isEmpty())
        return;
    // The recovered deals are read by the XML road through the map file and style sheet that ship for them.
    const QDir folder(importPath);
    // State code "PA" gives PA_ADP.ltm and PA_ADP.xslt in the import folder; both must exist
    // before either is stored.
    const QString map = folder.filePath(stateCode + QStringLiteral("_ADP.ltm"));
    const QString style = folder.filePath(stateCode + QStringLiteral("_ADP.xslt"));
    if (!QFileInfo::exists(map) || !QFileInfo::exists(style))
        return;
    settings.SetImportXMLFile(map);
    settings.SetImportXSLTFile(style);
}
