/*
 * Shows how a backup or restore advances, driven from outside through the IBackupProgress calls.
 * Begin resets the meters and shows the form, Member reports each file, Written reports the
 * compressing and End hides the form again. The mode given to Begin decides how the total meter is
 * shared out: a backup spends its first half on collecting members and its second half on
 * compressing, while a restore uses the whole meter for its members.
 */
#include "admin/gui/ufrmRestoreBackupFor.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace
{
// The object name is what PanelText later searches for, so a renamed panel is no longer found
// there.
QLabel* Panel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(360);
    return label;
}

QProgressBar* Meter(const char* name, QWidget* parent)
{
    auto* meter = new QProgressBar(parent);
    meter->setObjectName(QString::fromLatin1(name));
    meter->setRange(0, 100);
    meter->setValue(0);
    return meter;
}
} // namespace

// The window flags leave a title bar without a close button. The panels and meters are created in
// the initializer list with this as parent, so the dialog deletes them.
TfrmRestoreBackup::TfrmRestoreBackup(const QString& companyName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      m_company(Panel("CompanyNamePanel", this)), m_name(Panel("NamePanel", this)), m_info(Panel("InfoPanel", this)),
      m_number(Panel("NumberPanel", this)), m_meter(Meter("Meter", this)), m_total(Meter("TotalMeter", this))
{
    setObjectName(QStringLiteral("frmRestoreBackup"));
    setWindowTitle(QStringLiteral("Backup Progress Status"));
    m_company->setText(companyName);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Company"), m_company);
    form->addRow(QStringLiteral("File"), m_name);
    form->addRow(QStringLiteral("Status"), m_info);
    form->addRow(QStringLiteral("Files"), m_number);
    form->addRow(QStringLiteral("Current"), m_meter);
    form->addRow(QStringLiteral("Total"), m_total);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    adjustSize();
}

void TfrmRestoreBackup::Repaint()
{
    repaint();
}

void TfrmRestoreBackup::Begin(bool backup, const QString&)
{
    m_isBackup = backup;
    setWindowTitle(backup ? QStringLiteral("Backup Progress Status") : QStringLiteral("Restore Progress Status"));
    m_info->setText(backup ? QStringLiteral("Collecting the files to back up") : QStringLiteral("Checking the archive"));
    m_meter->setValue(0);
    m_total->setValue(0);
    // Centres the form on the primary screen's usable area; with no screen it stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    Repaint();
}

void TfrmRestoreBackup::Member(const QString& name, int index, int count)
{
    m_name->setText(name);
    m_number->setText(QStringLiteral("%1 of %2").arg(index).arg(count));
    m_info->setText(m_isBackup ? QStringLiteral("Adding to the archive") : QStringLiteral("Extracting"));
    // A restore extracts each member whole; a backup compresses them all when the archive is closed.
    m_meter->setValue(m_isBackup ? 0 : 100);
    // The count test avoids a division by zero. File 3 of 8 gives 37.5, rounded to 38: a restore
    // shows 38, a backup 19.
    const int total = count > 0 ? int(std::lround(100.0 * index / count)) : 0;
    m_total->setValue(m_isBackup ? total / 2 : total);
    Repaint();
}

void TfrmRestoreBackup::Written(double share)
{
    m_info->setText(QStringLiteral("Compressing"));
    // A share outside 0 to 1 is clamped, so the total stays between 50 and 100. A share of 0.5
    // shows 50 on the current meter and 75 on the total.
    const int percent = int(std::lround(100.0 * std::clamp(share, 0.0, 1.0)));
    m_meter->setValue(percent);
    m_total->setValue(50 + percent / 2);
    Repaint();
}

void TfrmRestoreBackup::End()
{
    hide();
}

QString TfrmRestoreBackup::PanelText(const char* objectName) const
{
    const QLabel* label = findChild<QLabel*>(QString::fromLatin1(objectName));
    return label != nullptr ? label->text() : QString();
}

// An unknown name gives -1, which no meter can hold because their range is 0 to 100.
int TfrmRestoreBackup::MeterValue(const char* objectName) const
{
    const QProgressBar* meter = findChild<QProgressBar*>(QString::fromLatin1(objectName));
    return meter != nullptr ? meter->value() : -1;
}
