/*
 * Two modal windows built in code on the stack, one that edits a copy of the host address and port
 * and hands it back only on OK, and one that shows read-only text until it is closed.
 */
#include "admin/gui/udlgVantrel.h"

#include "platform/ui/DialogService.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

std::optional<kyx::VantrelConfig> AskCommunicationSetup(const kyx::VantrelConfig& current, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgCommSetup"));
    dialog.setWindowTitle(QStringLiteral("Communications Setup"));
    auto* host = new QLineEdit(current.host, &dialog);
    host->setObjectName(QStringLiteral("edtHost"));
    host->setMaxLength(255);
    auto* port = new QSpinBox(&dialog);
    port->setObjectName(QStringLiteral("edtPort"));
    port->setRange(1, 65535);
    // A stored port of 0 is no usable port and opens as 1, the lowest value the box takes.
    port->setValue(current.port > 0 ? current.port : 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Host address"), host);
    form->addRow(QStringLiteral("Port"), port);
    form->addRow(buttons);
    // OK with a blank host gives the same nullopt as Cancel, so a caller never gets a
    // configuration without an address.
    if (ExecModal(dialog) != QDialog::Accepted || host->text().trimmed().isEmpty())
        return std::nullopt;
    // Starting from the current configuration keeps whatever other settings it holds.
    kyx::VantrelConfig changed = current;
    changed.host = host->text().trimmed();
    changed.port = static_cast<quint16>(port->value());
    return changed;
}

void ShowLibraryText(const QString& caption, const QString& text, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgLibraryText"));
    dialog.setWindowTitle(caption);
    auto* view = new QPlainTextEdit(text, &dialog);
    view->setObjectName(QStringLiteral("memText"));
    view->setReadOnly(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // Close has the reject role in a Qt button box, so its click arrives as rejected.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(view);
    layout->addWidget(buttons);
    dialog.resize(560, 400);
    ExecModal(dialog);
}
