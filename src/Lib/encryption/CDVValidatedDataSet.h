#pragma once
// The validated datasets TCDVTable and TCDVQuery: a table and a query of the dataset layer that
//   - hook the field encryptor into their enciphered fields at every open (controls, grids and reports see the
//     plain text, the table keeps the cipher text);
//   - drive the validation engines bound to them through their link (CDVDbDataSet): before a move every active
//     engine is suspended; after it the engines are resumed and run a record pass (the table: every engine,
//     active or not; the query: only the active ones); before a post, engines that clear disabled fields on
//     post (cdaClearOnDataPost) clear them (the query: only active ones). Nothing of this happens while the
//     dataset's controls are disabled;
//   - tell their engines of every field change a control makes (the engine's field pass).
// The dataset's own event handlers run first. An engine binds either way: engine.SetTable(ds.CDVDataSet())
// or ds.AddCDV(&engine). Neither the engines nor the encryptor are owned.
#include "Lib/validation/CDVDbDataSet.h"
#include "Lib/encryption/CDVEncBase.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QStringList>
#include <memory>
#include <utility>

// The encryptor's get-text and set-text hooks on the listed fields of one dataset.
class TCDVFieldEncryption
{
public:
    explicit TCDVFieldEncryption(kyx::db::Dataset& dataset) : m_dataset(dataset) {}
    ~TCDVFieldEncryption();
    TCDVFieldEncryption(const TCDVFieldEncryption&) = delete;
    TCDVFieldEncryption& operator=(const TCDVFieldEncryption&) = delete;

    QStringList EncryptFields() const { return m_encryptFields; }
    void SetEncryptFields(const QStringList& names) { m_encryptFields = names; }
    TCDVEncBase* EncBase() const { return m_encBase.data(); }
    // Stores the encryptor and watches for its end (the hooks then go).
    void SetEncBase(TCDVEncBase* encBase);

    // Hooks the encryptor into the listed fields the dataset has (names in any letter case).
    void InstallBaseEvents();
    // Unhooks the listed fields and drops the encryptor.
    void RemoveBaseEvents();

private:
    QList<kyx::db::Field*> EncryptedFields() const;

    kyx::db::Dataset& m_dataset;
    QStringList m_encryptFields;
    QPointer<TCDVEncBase> m_encBase;
    QMetaObject::Connection m_encBaseGone;
};

// What both validated datasets add to their base (a table or a query of the layer).
template <class Base> class TCDVValidatedDataSet : public Base
{
public:
    ~TCDVValidatedDataSet() override { this->CloseForDestruction(); }

    QStringList EncryptFields() const { return m_encryption.EncryptFields(); }
    void SetEncryptFields(const QStringList& names) { m_encryption.SetEncryptFields(names); }
    TCDVEncBase* EncBase() const { return m_encryption.EncBase(); }
    // A different encryptor closes the dataset first.
    void SetEncBase(TCDVEncBase* encBase)
    {
        if (encBase == m_encryption.EncBase())
            return;
        this->Close();
        m_encryption.SetEncBase(encBase);
    }
    void AddCDV(TCDV* engine) { m_link->AddCDV(engine); }
    QList<TCDV*> CDV() const { return m_link->Engines(); }
    CDVDbDataSet* CDVDataSet() const { return m_link.get(); }

protected:
    template <class... Args>
    explicit TCDVValidatedDataSet(const CDVLinkPolicy& policy, Args&&... args)
        : Base(std::forward<Args>(args)...), m_encryption(*this), m_link(std::make_unique<CDVDbDataSet>(this, policy))
    {
    }

    void OpenCursor() override
    {
        Base::OpenCursor();
        m_encryption.InstallBaseEvents();
    }
    void DoBeforeScroll() override
    {
        Base::DoBeforeScroll();
        m_link->BeforeScroll();
    }
    void DoAfterScroll() override
    {
        Base::DoAfterScroll();
        m_link->AfterScroll();
    }
    void DoBeforePost() override
    {
        Base::DoBeforePost();
        m_link->BeforePost();
    }

private:
    TCDVFieldEncryption m_encryption;
    std::unique_ptr<CDVDbDataSet> m_link;
};

class TCDVTable : public TCDVValidatedDataSet<kyx::db::Table>
{
public:
    explicit TCDVTable(kyx::db::Session* session);
    TCDVTable(kyx::db::Session* session, const QString& databaseName, const QString& tableName);
};

class TCDVQuery : public TCDVValidatedDataSet<kyx::db::Query>
{
public:
    explicit TCDVQuery(kyx::db::Session* session);
    TCDVQuery(kyx::db::Session* session, const QString& databaseName, const QString& sql = {});
};

// The six enciphered owner fields of the registration tables, in this order.
const QStringList& CDVOwnerEncryptFields();
