// The developer report of the validation engine: its flags and, on request, every field's stored
// rules, maps and controls. It is meant for a developer at work, so a developer switch turns it on;
// clerks never see it.
#include "Lib/validation/CDVCommaText.h"
#include "Lib/validation/CDVEngine.h"
#include "Lib/validation/CDVFiles.h"

#include <QDateTime>

namespace
{

bool g_debugReportEnabled = false;

bool debugReportOn()
{
    // Either source is enough, so SetDebugReportEnabled(false) does not silence the report while
    // the variable is 1. The variable is read again at each call, and text that is not a number
    // counts as 0, which means off.
    return g_debugReportEnabled || qEnvironmentVariableIntValue("KYX_CDV_DEBUG") == 1;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

const QString kEquals = QString(41, u'=');

// "Control[i]:name(n;container;...)"; the fixed failure text when the control is gone.
QString controlLine(int index, const TCDVControl& control)
{
    if (!control.Component())
        return QStringLiteral("Uabled to export information.");
    // The number in the brackets is how many containers the control is in, and their names follow
    // it: a control edCity inside two containers gives "Control[0]:edCity(2;tabMain;pnlAddress)".
    QString line = QStringLiteral("Control[%1]:%2(%3")
                       .arg(index)
                       .arg(control.Component()->objectName())
                       .arg(control.Containers().size());
    // A container that has been destroyed still adds its semicolon with an empty name, so the
    // number of semicolons always matches the count before them.
    for (const QPointer<QObject>& container : control.Containers())
        line += u';' + (container ? container->objectName() : QString());
    return line + u')';
}

// Appends one field's block between two lines of equals signs: stored rules, state, stored maps,
// then linked controls. Rules and maps keep the order in which the field holds them.
void fieldLines(const TCDVField& field, QStringList* list)
{
    *list << kEquals << QStringLiteral("Field: ") + field.FieldName();
    *list << QStringLiteral("Action-------------------------------------");
    // HasParams separates a rule stored without parameters, shown as "Missing Parameter", from one
    // stored with an empty list, which ends after the dash.
    for (const CDVStoredRule& rule : field.Actions()) {
        *list << QStringLiteral("Action:") + rule.Name + u'-' +
                     (rule.HasParams ? CDVJoinCommaText(rule.Params) : QStringLiteral("Missing Parameter"));
    }
    *list << QStringLiteral("ActionStatus-----------------------------------") << field.ActionState();
    *list << QStringLiteral("Map-------------------------------------");
    for (const CDVFieldMap& map : field.Maps()) {
        *list << QStringLiteral("Maps:") + map.Name + u'-' +
                     (map.HasSpecs ? CDVJoinCommaText(map.Specs) : QStringLiteral("Missing Parameter"));
    }
    *list << QStringLiteral("Controls-----------------------------------");
    for (int i = 0; i < field.Controls().Count(); ++i)
        *list << controlLine(i, *field.Controls().Controls(i));
    *list << kEquals;
}

} // namespace

// The switch is shared by all engines of the process, not kept per engine.
void TCDV::SetDebugReportEnabled(bool enabled)
{
    g_debugReportEnabled = enabled;
}

// Appends to the caller's list without clearing it. With the switch off or no list given, nothing
// is added and no file is written.
void TCDV::DebugReport(bool longInfo, const QString& fileName, QStringList* list) const
{
    if (!list || !debugReportOn())
        return;
    *list << QStringLiteral("Recorded on : ") +
                 QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
    *list << QString(48, u'-');
    *list << QStringLiteral("Validating Record:  ") + boolText(m_recordPass)
          << QStringLiteral("Enfoced:            ") + boolText(m_enforce)
          << QStringLiteral("Valid:              ") + boolText(m_validFlag)
          << QStringLiteral("Active:             ") + boolText(m_active)
          << QStringLiteral("Suspended:          ") + boolText(m_suspended)
          << QStringLiteral("Read Only:          ") + boolText(m_readOnly)
          << QStringLiteral("Silent Mode:        ") + boolText(m_silentMode)
          << QStringLiteral("UI Mode:            ") + boolText(m_uiMode)
          << QStringLiteral("Validate On Active: ") + boolText(m_validateOnActive)
          << QStringLiteral("Override ZIP:       ") + boolText(m_overrideZIP)
          << QStringLiteral("Override VIN:       ") + boolText(m_overrideVIN);
    if (longInfo)
        DebugReportDetails(list);
    *list << QStringLiteral("==============End of Report==============");
    // The file receives the whole list, including lines the caller had put there before the call.
    // The failure line is added after the attempt, so it appears in the list only.
    if (!fileName.isEmpty() && !CDVWriteLines(fileName, *list, nullptr))
        *list << QStringLiteral("Uabled to save to a file - ") + fileName;
}

// The long report's lines: every field, the controls outside the dataset and the containers.
void TCDV::DebugReportDetails(QStringList* list) const
{
    for (const auto& field : m_fields)
        fieldLines(*field, list);
    // These controls have no rule record, so the field blocks above do not show them. One whose
    // component is gone keeps its index and shows no name.
    for (size_t i = 0; i < m_nonData.size(); ++i) {
        const QObject* component = m_nonData[i]->Component();
        *list << QStringLiteral("NoneData[%1]").arg(i) + (component ? component->objectName() : QString());
    }
    *list << kEquals;
    for (int i = 0; i < m_containers.Count(); ++i) {
        // The count is the one left by the last validation pass. The entry outlives its widget, so
        // the widget is checked before the name and count are printed.
        const TCDVContainer* container = m_containers.Containers(i);
        if (!container->Container())
            *list << QStringLiteral("Uabled to export information.");
        else
            *list << QStringLiteral("Container[%1]%2(%3)")
                         .arg(i)
                         .arg(container->ContainerName())
                         .arg(container->ErrorCount());
    }
}
