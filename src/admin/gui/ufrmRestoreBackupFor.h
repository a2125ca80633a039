#pragma once
// The progress form of a backup or a restore: the company, the member in hand and how far the work has come.
// It lives for one backup or restore; the work tells it what happens through IBackupProgress.
#include "admin/backup/uBackupRestore.h"

#include <QDialog>

class QLabel;
class QProgressBar;

class TfrmRestoreBackup : public QDialog, public IBackupProgress
{
public:
    TfrmRestoreBackup(const QString& companyName, QWidget* parent = nullptr);

    void Begin(bool backup, const QString& companyFolder) override;
    void Member(const QString& name, int index, int count) override;
    void Written(double share) override;
    void End() override;

    bool IsBackup() const { return m_isBackup; }
    QString PanelText(const char* objectName) const;
    int MeterValue(const char* objectName) const;

private:
    // Lets the form paint between steps (the clerk's input waits: the work must not be re-entered).
    void Repaint();

    bool m_isBackup = true;
    QLabel* m_company;
    QLabel* m_name;
    QLabel* m_info;
    QLabel* m_number;
    QProgressBar* m_meter;
    QProgressBar* m_total;
};
