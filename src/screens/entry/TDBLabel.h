#pragma once
// A read-only label showing one field of the current row (the control number and status strip, the current
// address of a duplicate title).
#include "framework/gui/KyxFieldDataLink.h"

#include <QLabel>

class TDBLabel : public QLabel
{
public:
    explicit TDBLabel(QWidget* parent = nullptr);
    void Bind(kyx::db::DataSource* source, const QString& field);
    QString DataField() const { return m_link->FieldName(); }

private:
    TKyxFieldDataLink* m_link;
};
