#pragma once
// What the "Import Registration" dialog works on: one item per readable buffer line (Control, Name, VIN,
// Status), each carrying the identity of its buffer line, so that sorting the list or removing items never
// makes an action hit another deal's line.
#include "integration/ImportBuffer.h"

#include <QList>
#include <QString>
#include <QStringList>

class TdmdImport;

struct TImportItem {
    int LineId = -1;
    QString Control, Name, VIN, Status;
    // After an import stored the deal: the values it left out, cut or kept although they look wrong.
    QStringList Notes;
};

class TImportSelection
{
public:
    static const QString kAvailable, kPending, kSuccessful, kFailed;

    TImportSelection(TdmdImport& module, const QList<TBufferLine>& buffer);

    const QList<TImportItem>& Items() const { return m_items; }
    int IndexOfLine(int lineId) const;

    // Import: the picked items become "Pending", their lines are imported, then each becomes "Successful" or
    // "Failed". The imported controls join CompleteControls.
    void Import(const QList<int>& lineIds);
    // Delete: the picked items leave the list and their buffer lines leave the buffer for good.
    void Delete(const QList<int>& lineIds);
    // Every item, as when the dialog is not shown.
    QList<int> AllLines() const;
    // What the clerk is told about the deals the last Import stored: per deal, the values left out, cut or kept
    // although they look wrong; empty when there is nothing to tell.
    QString NotesMessage() const;

    QStringList CompleteControls;

private:
    TdmdImport& m_module;
    QList<TImportItem> m_items;
    QList<int> m_lastStored;
};
