#pragma once
// The validation engine: checks the current record of one dataset against the rules of the
// profile file and shows the result on the rule-aware controls below a root container (their
// colour, state, captions and hints), and tells the root form after every pass.
//
// One engine per validated dataset. It keeps a rule record (TCDVField) per dataset field; the
// profile actions set states, bounds and lengths on those records and store rules and maps on
// them, which run again when the clerk types into the field or a rule writes it, and at every record pass.
//
// Passes:
//   field pass       a field's stored maps, then its stored rules; every value a rule writes runs
//                    the written field's own field pass at once (cascade)
//   typed value      ValidateUIField: the value a control holds is seen by the rules before the
//                    dataset has it
//   record pass      every field's stored rules, then its maps; then a validation pass
//   validation pass  every field validated and painted, error counts per container, the report
//                    event and the window message WM_VALIDATE (1125) sent to the root container
//
// A field's rules run only for what the clerk types (through the rule-aware controls), for what the
// rules themselves write, and on request (FieldValidations). A plain write into the dataset -- a host
// answer, a before-post rule, an imported deal -- runs no rules: it must not be taken for the clerk's
// change (a ZIP look-up would replace the city the host sent). The next record pass sees such values.
//
// The engine needs no window: the root container may be any QObject tree, the dataset any
// ICDVDataSet (CDVDbDataSet binds one of the dataset layer).
#include "Lib/validation/CDVComboItems.h"
#include "Lib/validation/CDVContainers.h"
#include "Lib/validation/CDVControls.h"
#include "Lib/validation/CDVDataLink.h"
#include "Lib/validation/CDVField.h"
#include "Lib/validation/CDVProfile.h"
#include "Lib/validation/CDVScheme.h"
#include "Lib/validation/CDVTypes.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class ICDVQueryRunner;

class TCDV : public QObject, public ICDVFieldHost
{
public:
    // ---- events (not fired while unset)
    // End of every validation pass, with the number of invalid fields.
    std::function<void(TCDV* sender, ICDVDataSet* dataSet, int failCount)> OnRecordValidationReport;
    // actZipExplosion: fill the city list, state, county and the index of the chosen city.
    std::function<void(TCDV* sender, const QString& zip, QStringList& cities, QString& state, QString& county,
                       int& cityIndex)>
        OnZipExplosion;
    // actVINExplosion: fill the list with "name=value" lines of the decoded vehicle.
    std::function<void(TCDV* sender, const QString& vin, QStringList& values)> OnVINExplosion;
    // Every map key built from field values (actMap and stored maps) passes through here.
    std::function<void(TCDV* sender, const QString& map, QString& key)> OnMapTranslate;
    // actCustom: decide the named rule. Without a handler (or on a read-only engine) it passes.
    std::function<void(TCDV* sender, const QString& name, bool& valid)> OnCustomValidation;
    // actSetQuery: may change the name of the lookup list.
    std::function<void(TCDV* sender, QString& queryName)> OnSetQuery;
    // actSetValueTo with a literal value: may translate the value.
    std::function<void(TCDV* sender, QString& value)> OnSetValueTo;
    // End of every record pass.
    std::function<void(TCDV* sender)> OnAfterValidation;

    explicit TCDV(QObject* parent = nullptr);
    ~TCDV() override;

    // ---- properties
    // The engine works only while it is running: Active and not Suspended.
    bool Active() const { return m_active; }
    // A change is stored; when the engine is then running and ValidateOnActive is set, a record pass runs.
    void SetActive(bool value);
    bool Suspended() const { return m_suspended; }
    void SetSuspended(bool value) { m_suspended = value; }
    bool Runnable() const { return m_active && !m_suspended; }

    ICDVDataSet* Table() const { return m_table; }
    // Binds the dataset (not owned): the rule records are discarded and built again, one per
    // field (the dataset is opened when it is closed). The dataset is told (CDVEngineAttached).
    void SetTable(ICDVDataSet* dataSet);

    TCDVScheme* Scheme() const { return m_scheme; }
    void SetCDVScheme(TCDVScheme* scheme) { m_scheme = scheme; }
    TCDVComboItemList* ComboList() const { return m_comboList; }
    void SetComboList(TCDVComboItemList* list) { m_comboList = list; }
    // Where the query rules run their SQL; without one, the lookup registry's runner.
    ICDVQueryRunner* QueryRunner() const;
    void SetQueryRunner(ICDVQueryRunner* runner) { m_queryRunner = runner; }

    TCDVDisableAction DisableAction() const { return m_disableAction; }
    void SetDisableAction(TCDVDisableAction value) { m_disableAction = value; }
    bool ValidateOnActive() const { return m_validateOnActive; }
    void SetValidateOnActive(bool value) { m_validateOnActive = value; }
    // A read-only engine writes nothing into the dataset, and every field shows as disabled (or hidden).
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    bool SilentMode() const { return m_silentMode; }
    void SetSilentMode(bool value) { m_silentMode = value; }
    // A user-interface engine links no controls and registers no containers.
    bool UIMode() const { return m_uiMode; }
    void SetUIMode(bool value);
    bool ActivityReport() const { return m_activityReport; }
    void SetActivityReport(bool value) { m_activityReport = value; }
    bool OverrideVIN() const { return m_overrideVIN; }
    void SetOverrideVIN(bool value) { m_overrideVIN = value; }
    bool OverrideZIP() const { return m_overrideZIP; }
    void SetOverrideZIP(bool value) { m_overrideZIP = value; }
    // Names of profile sections of hints and captions, given to controls as they are linked.
    QString HintSet() const { return m_hintSet; }
    void SetHintSet(const QString& name) { m_hintSet = name; }
    QString CaptionSet() const { return m_captionSet; }
    void SetCaptionSet(const QString& name) { m_captionSet = name; }

    // The form or panel whose controls the engine serves (not owned; dropped when destroyed).
    QObject* RootContainer() const { return m_root; }
    void SetRootContainer(QObject* root);

    const TCDVFieldList& Fields() const { return m_fields; }
    TCDVField* FieldByName(const QString& name) const { return m_fields.FieldByName(name); }
    const TCDVContainerList& Containers() const { return m_containers; }
    // A rule-aware control whose field is no field of the dataset, by component name.
    TCDVControl* NonDataControl(const QString& componentName) const;
    int NonDataControlCount() const { return int(m_nonData.size()); }

    // ---- binding
    // Registers a tab sheet or panel (once) and links the rule-aware controls inside it; image
    // indexes of 0 or more are stored on it.
    void AddContainer(QObject* container, int validIndex = -1, int invalidIndex = -1);
    void RemoveContainer(QObject* container);
    // Walks the children of the container depth first, in child order, and links every object that
    // implements ICDVInterface (its children are not walked): to its field, or as a non-data control.
    void LinkCDVControlsOf(QObject* container);

    // ---- profiles
    // Runs the profile, then a validation pass.
    void ApplyProfile(const QString& profileName);
    // Runs the lines of a plain section; an unknown name does nothing.
    void TriggerProfile(const QString& profileName);
    // Runs the rule set of the map that the key chooses; an unknown map is shown in a message box.
    void TriggerMapping(const QString& map, const QString& key);
    void ProcessCommands(const QList<CDVCommand>& commands);

    // ---- passes
    // A value typed into a control: the field's rules see it while the dataset still holds the old
    // value. Nothing unless the engine is running and no record pass runs.
    void ValidateUIField(const QString& fieldName, const QVariant& fieldValue, bool runUI);
    // A field pass on request.
    void FieldValidations(const QString& fieldName, bool runUI);
    // A record pass; nothing without an open dataset, while not running, or inside another record pass.
    void RecordValidations(bool enForce = false);
    // A validation pass and its report; nothing without a dataset.
    void ApplyValidation();

    // ---- questions about the last validation pass
    // True when the engine is not running; else whether the last pass found no invalid field (its
    // messages copied into `report` when given).
    bool Valid(QStringList* report = nullptr) const;
    // For each named field (comma text) found invalid: "<label> is invalid" or "Field:<name> is invalid".
    bool AreFieldsValid(const QString& fieldNames, QStringList* messages) const;
    // The error count of a registered container; 0 when the engine is not running.
    quint16 IsValidIn(const QObject* container) const;
    // The messages of the last validation pass, one per invalid field in field order.
    const QStringList& Errors() const { return m_errors; }

    // Clears the dataset value of every disabled field (a running engine that is not read-only).
    void ClearDisabledFields();
    void RefreshFields(const QString& fieldNames);
    // Makes every tab sheet that holds the object (and the object itself) the active page.
    void SetFocusRecursively(QObject* object);

    // ---- activity report and developer report
    void LogActivity(const QString& line);
    void GetActivity(QStringList* report) const;
    void ClearActivity() { m_activity.clear(); }
    // The engine's state and, with longInfo, every field's rules, maps and controls. Produces
    // nothing unless the developer switch is on (environment KYX_CDV_DEBUG=1 or
    // SetDebugReportEnabled); saved to `fileName` when given.
    void DebugReport(bool longInfo, const QString& fileName, QStringList* list) const;
    static void SetDebugReportEnabled(bool enabled);

    // ---- services of the actions
    // Writes a value into a field as text and runs the written field's field pass. Nothing is written
    // (false) on a read-only engine, a closed dataset or no current record, or when the field's text
    // already equals the value.
    bool UpdateFieldValue(TCDVField* field, const QVariant& value);
    // A field's stored maps, then its stored rules.
    void ValidateField(TCDVField* field);
    // A field's stored rules in the order they were stored.
    void ProcessActions(TCDVField* field);
    void ChangeControlValidateType(TCDVField* field, TCDVValidateType value) const;

    // ---- actions
    // Runs one action line: an empty name does nothing, "actCustom..." goes to actCustom, any other
    // name is looked up ignoring case; an unknown name is shown ("Action (<name>) not found.").
    void ExecuteActionName(const QString& name, const QStringList& params);
    // The action's number (1 to 43), letter case ignored; 0 when unknown.
    static int IndexOfAction(const QString& name);
    // The name of action number `index`; empty outside 1 to 43.
    static QString ActionName(int index);
    // Builds a map key from field specifications ("Field" or "Field:width") and triggers the map.
    void ProcessAMap(const QString& map, const QStringList& specs);

    // ICDVFieldHost
    ICDVDataSet* CDVDataSet() const override { return m_table; }
    const TCDVScheme* CDVScheme() const override { return m_scheme; }

private:
    struct ActionEntry;
    friend struct CDVActionTable;
    class Depth;
    // What the action being run is: for log lines and the missing-field checks.
    struct ActionContext {
        QString Text; // the action text of its log lines
        QString Name; // the action name as written
        QStringList Params;
        bool Stored = false;  // a stored rule running again
        QString Line() const; // name=parameters as comma text
    };

    void RunAction(const QString& name, const QStringList& params, bool stored);
    // The field a pass started from a control or a caller runs for: none while the engine cannot run or
    // a record pass is under way, or when the name is no field.
    TCDVField* FieldForPass(const QString& fieldName) const;
    // The field pass with the field as the trigger, then (runUI) the screen's update.
    void RunFieldPass(TCDVField* field, bool runUI);

    // binding
    void AddCDVFields();
    void DetachTable();
    void ClearNonDACtrls();
    void LinkChildren(QObject* parent, QObject* container);
    void LinkControl(ICDVInterface* control, QObject* container);
    CDVRuleSetPtr Section(const QString& name) const;
    void RootDestroyed();
    void DoRecordValidationReport();

    // helpers of the actions
    QVariant ValueOf(const TCDVField* field) const;
    QString TextOf(const TCDVField* field) const;
    bool IsEmpty(const TCDVField* field) const;
    // Whether the value the rules see differs from the value stored in the dataset (a null dataset
    // value always differs).
    bool ValueDiffers(const TCDVField* field) const;
    // The named field; a name that is no field is logged (profile lines only) and gives nullptr.
    TCDVField* NeedField(const QString& name);
    // Stores a rule on a field, noting in the activity report when parameters are ignored.
    void StoreRule(TCDVField* field, const QString& action, bool passed, const QStringList& params);
    void LogError(const QString& message) const;
    void LogError(const QString& actionText, const QString& message) const;
    bool RunQuery(const QString& db, const QString& sql, const QStringList& items, QVariant* first);
    // Shows "... not found." in a message box and logs it.
    void ShowNotFound(const QString& text);

    // the actions, in table order
    void actSetFlag(const QStringList& p);
    void actSetFieldMask(const QStringList& p);
    void actSetControl(const QStringList& p);
    void actShowContainer(const QStringList& p);
    void actHideContainer(const QStringList& p);
    void actContainerCaption(const QStringList& p);
    void actFocusTabSheet(const QStringList& p);
    void actSetQuery(const QStringList& p);
    void actRange(const QStringList& p);
    void actRequire(const QStringList& p);
    void actLength(const QStringList& p);
    void actOptional(const QStringList& p);
    void actDisable(const QStringList& p);
    void actDisableAll(const QStringList& p);
    void actHidden(const QStringList& p);
    void actCopyFromTo(const QStringList& p);
    void actSetValueTo(const QStringList& p);
    void actSetEmptyTo(const QStringList& p);
    void actUnMap(const QStringList& p);
    void actRun(const QStringList& p);
    void actReadOnly(const QStringList& p);
    void actClear(const QStringList& p);
    void actClearIf(const QStringList& p);
    void actLimitTo(const QStringList& p);
    void actLimitToQuery(const QStringList& p);
    void actOnlyOneOf(const QStringList& p);
    void actOnlyOneOfOptional(const QStringList& p);
    void actAllOrNothing(const QStringList& p);
    void actVINExplosion(const QStringList& p);
    void actZIPExplosion(const QStringList& p);
    void actIndirectMap(const QStringList& p);
    void actMapByLength(const QStringList& p);
    void actMap(const QStringList& p);
    void actNotInListOf(const QStringList& p);
    void actNotInQuery(const QStringList& p) { actNotInListOf(p); }
    void actNoOfOccurance(const QStringList& p);
    void actRemoveOccurance(const QStringList& p);
    void actDataChange(const QStringList& p);
    void actCustom(const QStringList& p);
    void actMainField(const QStringList& p);
    void actSetCaption(const QStringList& p);
    void actSetHint(const QStringList& p);
    void actValidate(const QStringList& p);

    void SetStates(const QStringList& p, TCDVFieldState state);
    void GroupRule(const QStringList& p, const QString& action, int kind);
    void RemoveGroupRule(const QString& fieldName, const QString& action);
    static TCDVFieldState GroupMemberState(int kind, bool empty, int filled, int count);
    void SetValues(const QStringList& p, const QString& action, bool onlyEmpty);
    void QueryRule(const QStringList& p, const QString& action, bool passWhenFound);
    void ShowContainers(const QStringList& p, bool visible);
    void SetEngineFlag(const QString& property, const QString& value);
    bool SetBooleanFlag(const QString& property, const QString& value);
    void SetDisableActionFlag(const QString& property, const QString& value);
    TCDVComboItem* SetQueryList(const QStringList& p);
    void PointListControlsAt(TCDVField* field, TCDVComboItem* list);
    void ExplodeZipFields(TCDVField* zip, const QStringList& p);
    void DebugReportDetails(QStringList* list) const;

    bool m_active = false;
    bool m_suspended = false;
    ICDVDataSet* m_table = nullptr;
    QPointer<TCDVScheme> m_scheme;
    QPointer<TCDVComboItemList> m_comboList;
    ICDVQueryRunner* m_queryRunner = nullptr;
    TCDVDisableAction m_disableAction = cdaClearImmediate;
    bool m_validateOnActive = false;
    bool m_readOnly = false;
    bool m_silentMode = false;
    bool m_uiMode = false;
    bool m_activityReport = false;
    bool m_overrideVIN = false;
    bool m_overrideZIP = true;
    QString m_hintSet;
    QString m_captionSet;
    QPointer<QObject> m_root;
    QMetaObject::Connection m_rootConnection;

    TCDVFieldList m_fields;
    std::vector<std::unique_ptr<TCDVControl>> m_nonData;
    QHash<QString, TCDVControl*> m_nonDataByName; // folded component name -> control
    TCDVContainerList m_containers;
    QStringList m_errors;
    QStringList m_activity;

    TCDVField* m_triggerField = nullptr;
    bool m_recordPass = false;
    bool m_enforce = false;
    bool m_validFlag = true;
    int m_writing = 0; // the engine is writing into the dataset
    int m_depth = 0;   // nesting of profiles, maps and cascades
    ActionContext m_context;
    QSet<QString> m_loggedMissing; // missing-field entries logged once per binding
};

// The text padded on the right with "_" up to the width; a longer text is not cut.
QString PadUnderScore(const QString& text, int width);
