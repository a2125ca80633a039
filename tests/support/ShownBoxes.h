#pragma once
// Records the message boxes shown while it lives, answering each that no test queued an answer for with the
// service's safe default instead of failing the test. For suites whose subject tells the clerk something.
#include "platform/ui/DialogService.h"

#include <QList>
#include <QStringList>

namespace kyxtest
{

class ShownBoxes
{
public:
    ShownBoxes()
        : m_first(TDialogService::Instance().Shown().size()),
          m_previous(TDialogService::Instance().SetUnansweredHandler([](const QString&) {}))
    {
    }
    ~ShownBoxes() { TDialogService::Instance().SetUnansweredHandler(std::move(m_previous)); }
    ShownBoxes(const ShownBoxes&) = delete;
    ShownBoxes& operator=(const ShownBoxes&) = delete;

    // Forgets what was shown so far.
    void Clear() { m_first = TDialogService::Instance().Shown().size(); }
    // What was shown since this object was made (or cleared), oldest first.
    QList<TDialogRecord> Boxes() const { return TDialogService::Instance().Shown().mid(m_first); }
    QStringList Texts() const
    {
        QStringList texts;
        for (const TDialogRecord& box : Boxes())
            texts << box.text;
        return texts;
    }

private:
    qsizetype m_first;
    TDialogService::UnansweredHandler m_previous;
};

} // namespace kyxtest
