/*
 * Keeps listed dataset fields enciphered in the table while their users see plain text, by placing
 * get-text and set-text hooks on them. The dataset template calls InstallBaseEvents after each
 * cursor open, so the hooks follow the fields of that opening. SetEncBase only stores the
 * encryptor and watches for its destruction, which leads to RemoveBaseEvents. The constructors at
 * the end pick the link policy of the table and of the query.
 */
#include "Lib/encryption/CDVValidatedDataSet.h"

#include "platform/db/Field.h"

const QStringList& CDVOwnerEncryptFields()
{
    static const QStringList fields = {QStringLiteral("Own1Id"),         QStringLiteral("Own2Id"),
                                       QStringLiteral("OwnSupp1"),       QStringLiteral("OwnSupp2"),
                                       QStringLiteral("Own1MiddleName"), QStringLiteral("Own2MiddleName")};
    return fields;
}

// ---------------------------------------------------------------------------------------------
// The encryptor's hooks

TCDVFieldEncryption::~TCDVFieldEncryption()
{
    // The connected lambda captures this and has no context object, so Qt would not drop it by
    // itself; an encryptor outliving this object would then call into freed memory.
    QObject::disconnect(m_encBaseGone);
}

void TCDVFieldEncryption::SetEncBase(TCDVEncBase* encBase)
{
    if (encBase == m_encBase.data())
        return;
    // The former encryptor's end must no longer unhook fields that by then serve the new one.
    QObject::disconnect(m_encBaseGone);
    m_encBase = encBase;
    if (encBase)
        m_encBaseGone = QObject::connect(encBase, &QObject::destroyed, [this] { RemoveBaseEvents(); });
}

// Listed names the dataset lacks are skipped, and an empty list yields no fields.
QList<kyx::db::Field*> TCDVFieldEncryption::EncryptedFields() const
{
    // Read from the field list: while the dataset opens it is not active yet, and FindField sees only
    // declared fields then.
    QList<kyx::db::Field*> fields;
    for (kyx::db::Field* field : m_dataset.FieldList()) {
        if (m_encryptFields.contains(field->FieldName(), Qt::CaseInsensitive))
            fields << field;
    }
    return fields;
}

void TCDVFieldEncryption::InstallBaseEvents()
{
    if (!m_encBase)
        return;
    // The hooks hold a guarded pointer: a hook that outlives its encryptor shows and stores values as they are.
    const QPointer<TCDVEncBase> enc = m_encBase;
    for (kyx::db::Field* field : EncryptedFields()) {
        // Assignment replaces an earlier hook, so repeated opens do not stack them.
        field->OnGetText = [enc](kyx::db::Field& sender, QString& text, bool displayText) {
            if (enc)
                enc->DecryptText(sender, text, displayText);
            else
                text = sender.AsString();
        };
        field->OnSetText = [enc](kyx::db::Field& sender, const QString& text) {
            if (enc)
                enc->EncryptText(sender, text);
            else
                sender.SetAsString(text);
        };
    }
}

void TCDVFieldEncryption::RemoveBaseEvents()
{
    for (kyx::db::Field* field : EncryptedFields()) {
        field->OnGetText = nullptr;
        field->OnSetText = nullptr;
    }
    // With no encryptor held, later opens install nothing until SetEncBase is called again.
    m_encBase = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The table and the query

TCDVTable::TCDVTable(kyx::db::Session* session) : TCDVValidatedDataSet(CDVLinkPolicy::ValidatedTable(), session) {}

TCDVTable::TCDVTable(kyx::db::Session* session, const QString& databaseName, const QString& tableName)
    : TCDVValidatedDataSet(CDVLinkPolicy::ValidatedTable(), session, databaseName, tableName)
{
}

TCDVQuery::TCDVQuery(kyx::db::Session* session) : TCDVValidatedDataSet(CDVLinkPolicy::ValidatedQuery(), session) {}

TCDVQuery::TCDVQuery(kyx::db::Session* session, const QString& databaseName, const QString& sql)
    : TCDVValidatedDataSet(CDVLinkPolicy::ValidatedQuery(), session, databaseName, sql)
{
}
