/*
 * Connects a control's text to its field and its engine: one link callback shows the field's text,
 * the other writes the control's text back, and a separate report hands a value to the engine for
 * validation.
 */
#include "Lib/gui/CDVControlBase.h"

#include "Lib/validation/CDVEngine.h"
#include "platform/db/Field.h"

void TCDVReporting::Report(const QString& dataField, const QString& value) const
{
    // Engine is a QPointer, so an engine already destroyed reads as null here.
    if (Engine && !Engine->Suspended())
        Engine->ValidateUIField(dataField, value, true);
}

void CDVShowFieldText(TKyxFieldDataLink& link, std::function<void(const QString&)> show)
{
    // The callback keeps a reference to the link, so it must not run after the link is gone.
    link.OnDataChange = [&link, show = std::move(show)] {
        const kyx::db::Field* f = link.Field();
        show(f ? f->Text() : QString());
    };
}

void CDVWriteFieldText(TKyxFieldDataLink& link, std::function<QString()> value)
{
    link.OnUpdateData = [&link, value = std::move(value)] {
        if (kyx::db::Field* f = link.Field())
            f->SetText(value());
    };
}
