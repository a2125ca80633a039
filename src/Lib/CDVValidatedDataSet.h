#pragma once
// The validated datasets TCDVTable and TCDVQuery: a table and a query of the dataset layer that
//   - hook the field encryptor into their enciphered fields at every open (controls, grids and reports see the
//     plain text, the table keeps the cipher text);
//   - drive the validation engines bound to them: before a move every active engine is suspended; after it
//     the engines are resumed and run a record pass (the table: every engine, active or not; the query: only
//     the active ones); before a post, engines that clear disabled fields on post (cdaClearOnDataPost) clear
//     them (the query: only active ones). Nothing of this happens while the dataset's controls are disabled;
//   - tell their engines of every field change a control makes (the engine's field pass).
// The dataset's own event handlers run first. An engine binds either way: engine.SetTable(ds.CDVDataSet())
// or ds.AddCDV(&engine). Neither the engines nor the encryptor are owned.
#include "Lib/CDVDataLink.h"
#include "Lib/CDVEncBase.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class CDVDbField;

namespace kyx::db {
class DataSource;
}

// What both validated datasets share; the engines see the dataset through it.
class TCDVDataSetLink : public QObject, public ICDVDataSet {
public:
    // activeOnly: after a move and before a post, only active engines take part (the query's rule).
    TCDVDataSetLink(kyx::db::Dataset& dataset, bool activeOnly);
    ~TCDVDataSetLink() override;

    QStringList EncryptFields() const { return m_encryptFields; }
    void SetEncryptFields(const QStringList& names) { m_encryptFields = names; }
    TCDVEncBase* EncBase() const { return m_encBase.data(); }
    // Returns whether the encryptor changed (the dataset then closes).
    bool SetEncBase(TCDVEncBase* encBase);

    void AddCDV(TCDV* engine);
    QList<TCDV*> CDV() const;

    // The hooks of the dataset.
    void InstallBaseEvents();
    void RemoveBaseEvents();
    void BeforeScroll();
    void AfterScroll();
    void BeforePost();

    // ICDVDataSet
    int FieldCount() const override;
    ICDVDataField* Field(int index) const override;
    ICDVDataField* FindField(const QString& name) const override;
    bool Active() const override;
    void Open() override;
    CDVDataSetState State() const override;
    void Edit() override;
    bool HasCurrentRecord() const override;
    void CDVEngineAttached(TCDV* engine) override;
    void CDVEngineDetached(TCDV* engine) override;

private:
    QList<kyx::db::Field*> EncryptedFields() const;
    void SyncFields() const;
    void FieldChanged(kyx::db::Field* field);

    kyx::db::Dataset& m_dataset;
    bool m_activeOnly;
    QStringList m_encryptFields;
    QPointer<TCDVEncBase> m_encBase;
    QMetaObject::Connection m_encBaseGone;
    QList<QPointer<TCDV>> m_engines;
    kyx::db::DataSource* m_source;
    mutable QList<kyx::db::Field*> m_fieldList;
    mutable std::vector<std::unique_ptr<CDVDbField>> m_wrappers;
    QHash<const kyx::db::Field*, QVariant> m_lastSeen; // each field's value at its last change
};

class TCDVTable : public kyx::db::Table {
public:
    explicit TCDVTable(kyx::db::Session* session = nullptr);
    TCDVTable(kyx::db::Session* session, const QString& databaseName, const QString& tableName);
    ~TCDVTable() override;

    QStringList EncryptFields() const { return m_link->EncryptFields(); }
    void SetEncryptFields(const QStringList& names) { m_link->SetEncryptFields(names); }
    TCDVEncBase* EncBase() const { return m_link->EncBase(); }
    // A different encryptor closes the dataset first.
    void SetEncBase(TCDVEncBase* encBase);
    void AddCDV(TCDV* engine) { m_link->AddCDV(engine); }
    QList<TCDV*> CDV() const { return m_link->CDV(); }
    ICDVDataSet* CDVDataSet() const { return m_link.get(); }

protected:
    void OpenCursor() override;
    void DoBeforeScroll() override;
    void DoAfterScroll() override;
    void DoBeforePost() override;

private:
    std::unique_ptr<TCDVDataSetLink> m_link;
};

class TCDVQuery : public kyx::db::Query {
public:
    explicit TCDVQuery(kyx::db::Session* session = nullptr);
    TCDVQuery(kyx::db::Session* session, const QString& databaseName, const QString& sql = {});
    ~TCDVQuery() override;

    QStringList EncryptFields() const { return m_link->EncryptFields(); }
    void SetEncryptFields(const QStringList& names) { m_link->SetEncryptFields(names); }
    TCDVEncBase* EncBase() const { return m_link->EncBase(); }
    void SetEncBase(TCDVEncBase* encBase);
    void AddCDV(TCDV* engine) { m_link->AddCDV(engine); }
    QList<TCDV*> CDV() const { return m_link->CDV(); }
    ICDVDataSet* CDVDataSet() const { return m_link.get(); }

protected:
    void OpenCursor() override;
    void DoBeforeScroll() override;
    void DoAfterScroll() override;
    void DoBeforePost() override;

private:
    std::unique_ptr<TCDVDataSetLink> m_link;
};

// The six enciphered owner fields of the registration tables, in this order.
const QStringList& CDVOwnerEncryptFields();
