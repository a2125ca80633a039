/*
 * Carries values between a control and its field in both directions. Notices of the data source
 * end in Reset, which has the control show the field; UpdateRecord takes the control's pending
 * change the other way. m_updating blocks the first direction while the second runs, so a control
 * is not overwritten halfway through its own write.
 */
#include "framework/gui/KyxFieldDataLink.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

TKyxFieldDataLink::TKyxFieldDataLink(QObject* parent) : QObject(parent) {}

void TKyxFieldDataLink::SetDataSource(kyx::db::DataSource* source)
{
    // Without this, setting a source again would connect its signals twice.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &kyx::db::DataSource::dataChanged, this, &TKyxFieldDataLink::DataChanged);
        connect(source, &kyx::db::DataSource::stateChanged, this, &TKyxFieldDataLink::DataChanged);
        connect(source, &kyx::db::DataSource::fieldChanged, this, [this](kyx::db::Field* f) {
            if (f && f == Field())
                DataChanged();
        });
        connect(source, &kyx::db::DataSource::updateData, this, [this] { UpdateRecord(); });
    }
    DataChanged();
}

void TKyxFieldDataLink::SetFieldName(const QString& name)
{
    m_fieldName = name;
    DataChanged();
}

kyx::db::Dataset* TKyxFieldDataLink::DataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

kyx::db::Field* TKyxFieldDataLink::Field() const
{
    const kyx::db::Dataset* d = DataSet();
    // Looked up by name at each call, so no field pointer outlives a closed dataset.
    return d && d->Active() && !m_fieldName.isEmpty() ? d->FindField(m_fieldName) : nullptr;
}

bool TKyxFieldDataLink::Editing() const
{
    const kyx::db::Dataset* d = DataSet();
    return d && (d->State() == kyx::db::dsEdit || d->State() == kyx::db::dsInsert);
}

bool TKyxFieldDataLink::CanModify() const
{
    const kyx::db::Dataset* d = DataSet();
    const kyx::db::Field* f = Field();
    return d && f && d->CanModify() && !f->ReadOnly() && !f->Calculated();
}

bool TKyxFieldDataLink::Edit()
{
    if (!CanModify())
        return false;
    if (Editing())
        return true;
    // UpdateRecord calls this with the flag already set. Putting back the former value instead of
    // false keeps notices blocked until OnUpdateData has written the control's value.
    const bool wasUpdating = m_updating;
    m_updating = true; // entering edit mode re-reads the record: the control keeps what the clerk typed
    try {
        DataSet()->Edit();
    } catch (const kyx::db::DbError&) {
        m_updating = wasUpdating;
        return false;
    }
    m_updating = wasUpdating;
    return Editing();
}

bool TKyxFieldDataLink::UpdateRecord()
{
    if (!m_modified || !OnUpdateData)
        return true;
    // Cleared before writing, so an updateData notice arriving during the write finds nothing
    // pending and does not start a second one.
    m_modified = false;
    m_updating = true;
    bool ok = true;
    try {
        if (Edit())
            OnUpdateData();
    } catch (const kyx::db::DbError&) {
        ok = false;
    }
    m_updating = false;
    if (!ok)
        Reset();
    return ok;
}

void TKyxFieldDataLink::Reset()
{
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void TKyxFieldDataLink::DataChanged()
{
    // Reset would also drop the pending mark, so notices caused by the link's own edit must stop
    // here.
    if (m_updating)
        return;
    Reset();
}
