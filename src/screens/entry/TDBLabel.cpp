/*
 * Keeps a label's text equal to the display text of one bound field, and empties it when the link
 * has no field.
 */
#include "screens/entry/TDBLabel.h"

#include "platform/db/Field.h"

TDBLabel::TDBLabel(QWidget* parent) : QLabel(parent), m_link(new TKyxFieldDataLink(this))
{
    m_link->OnDataChange = [this] {
        kyx::db::Field* f = m_link->Field();
        setText(f != nullptr ? f->DisplayText() : QString());
    };
}

void TDBLabel::Bind(kyx::db::DataSource* source, const QString& field)
{
    m_link->SetDataSource(source);
    m_link->SetFieldName(field);
}
