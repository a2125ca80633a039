#pragma once
// The host library's windows: the communication set-up and its text viewer (host messages, communications log).
#include "platform/vantrel/HostConnection.h"

#include <QString>
#include <optional>

class QWidget;

// The host address and port; nullopt when cancelled.
std::optional<kyx::VantrelConfig> AskCommunicationSetup(const kyx::VantrelConfig& current, QWidget* parent = nullptr);
void ShowLibraryText(const QString& caption, const QString& text, QWidget* parent = nullptr);
