#pragma once
#include <QString>
#include <stdexcept>

namespace kyx
{

// A failed INI write ("Unable to write to " + file name) or a name that cannot be written. The reason (a full
// disk, a damaged file), when known, is kept apart from the message and added to what().
class IniError : public std::runtime_error
{
public:
    explicit IniError(const QString& message, const QString& reason = {})
        : std::runtime_error(
              (reason.isEmpty() ? message : message + QStringLiteral(" (") + reason + QLatin1Char(')')).toStdString()),
          m_message(message), m_reason(reason)
    {
    }
    const QString& message() const { return m_message; }
    const QString& reason() const { return m_reason; }

private:
    QString m_message;
    QString m_reason;
};

} // namespace kyx
