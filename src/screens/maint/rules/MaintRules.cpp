/*
 * Turns plain values into the answers a maintenance screen acts on: the developer switches, the
 * sort text, which actions are enabled and what a question says. Only TProgrammerSwitches::Read
 * goes to the disk, and only TMaintSort keeps state between calls. SortFieldOfTitle cuts a name
 * out of the grid's sort string, and MatchFieldName checks such a name against the list's own
 * fields.
 */
#include "screens/maint/rules/MaintRules.h"

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFileInfo>

bool IniSwitchOn(const QString& value)
{
    // The empty test must come first, as there is no character 0 to read otherwise. "Yes" and
    // "true" switch on; "1" does not.
    return !value.isEmpty() && QStringView(u"TYty").contains(value.at(0));
}

TProgrammerSwitches TProgrammerSwitches::Read(const QString& programFolder)
{
    TProgrammerSwitches switches;
    const kyx::IniFile ini(QDir(programFolder).filePath(QStringLiteral("programmer.ini")));
    if (!QFileInfo::exists(ini.pathOnDisk()))
        return switches;
    const kyx::IniSnapshot values = ini.snapshot();
    const auto on = [&](const QString& key) { return IniSwitchOn(values.readString(u"CONFIG", key)); };
    switches.ddvFeedback = on(QStringLiteral("ddvFeedback"));
    switches.alwaysCanSend = on(QStringLiteral("alwayscansend"));
    switches.gridShowAll = on(QStringLiteral("gridshowall"));
    switches.validationList = on(QStringLiteral("validationlist"));
    return switches;
}

void TMaintSort::SortOn(const QString& column)
{
    // "NAME" after "Name" is the same column: the direction flips and the first spelling stays.
    if (column.compare(m_column, Qt::CaseInsensitive) == 0) {
        m_descending = !m_descending;
        return;
    }
    m_column = column;
    m_descending = false;
}

QString TMaintSort::SortText() const
{
    if (m_column.isEmpty() || m_column == QStringLiteral("N/A"))
        return {};
    return m_column + (m_descending ? QStringLiteral(" desc") : QString());
}

QString SortFieldOfTitle(const QString& sortString)
{
    // "[NAME]" becomes "NAME]", and the bracket at index 4 leaves "NAME".
    const QString rest = sortString.mid(1);
    const qsizetype end = rest.indexOf(QLatin1Char(']'));
    return end < 0 ? rest : rest.left(end);
}

QString MatchFieldName(const QStringList& fieldNames, const QString& name)
{
    // Only the wanted name is trimmed. A blank one matches nothing, even if the list holds an
    // empty entry.
    const QString wanted = name.trimmed();
    for (const QString& field : fieldNames) {
        if (!wanted.isEmpty() && field.compare(wanted, Qt::CaseInsensitive) == 0)
            return field;
    }
    return {};
}

TMaintEnabled MaintEnabling(const TMaintActionState& state)
{
    TMaintEnabled enabled;
    enabled.newRecord = state.engineOnPickList;
    enabled.save = state.editing && state.valid;
    // Cancel does not ask for validity, so an invalid row can still be dropped.
    enabled.cancel = state.editing;
    enabled.remove = state.engineOnPickList && state.hasCurrentRow && state.currentSelected;
    return enabled;
}

bool MaintSearchAllowed(bool editing)
{
    return !editing;
}

QString MaintDeleteQuestion(const QString& caption)
{
    // "Company Maintenance" has its blank at index 7 and gives "Delete Company?".
    const qsizetype blank = caption.indexOf(QLatin1Char(' '));
    return QStringLiteral("Delete ") + (blank < 0 ? QString() : caption.left(blank)) + QStringLiteral("?");
}

bool RowsHoldActiveCompany(const QList<TCompanyRow>& rows, int activeCompanyId)
{
    for (const TCompanyRow& row : rows) {
        // Id 0 is a row's default and never counts as the active company.
        if (row.id != 0 && row.id == activeCompanyId)
            return true;
    }
    return false;
}

QString CompanyDeleteConfirmation(const QList<TCompanyRow>& rows)
{
    QStringList names;
    for (const TCompanyRow& row : rows)
        names << QStringLiteral("%1 (%2)").arg(row.name.trimmed()).arg(row.id);
    const QString list = names.join(QStringLiteral(", "));
    return QStringLiteral("Deleting ") + list +
           QStringLiteral(" also removes all of that company's data: its registrations, inquiries and templates."
                          "\r\n\r\nDelete ") +
           list + QStringLiteral(" for good?");
}
