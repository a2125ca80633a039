#pragma once
#include <QString>
#include <stdexcept>

namespace kyx
{

// A failed INI write ("Unable to write to " + file name) or a name that cannot be written.
class IniError : public std::runtime_error
{
public:
    explicit IniError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace kyx
