#pragma once
// The validation scheme: the profile store, the colour sets and the activity-line format
// that every validation engine of the program shares.
#include "Lib/validation/CDVProfile.h"
#include "Lib/validation/CDVTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class TCDVScheme : public QObject {
public:
    explicit TCDVScheme(QObject* parent = nullptr);
    ~TCDVScheme() override;

    TCDVColor Colors;                           // edit controls, by control state
    TCDVColor LabelColors = TCDVColor::LabelDefaults(); // label controls, by control state
    TCDVLabelAction LabelAction = claNone;      // read by the label controls, not by the engine
    TCDVDatabase Databases;
    QString ActivityFormat = QStringLiteral("Act: %-20s =%s");

    QString ProfileName() const { return m_profileName; }
    // A new name discards the profile store and, when not empty, loads the file of that name
    // from the program's folder. A file that cannot be read is logged to the validation error
    // log and leaves an empty store.
    void SetProfileName(const QString& name);
    // The current store; nullptr when no profile name is set.
    TCDVProfile* Profile() const { return m_profile.get(); }

    // One activity-log line: ActivityFormat filled with the action name and the parameters as
    // comma text.
    QString FormatActivity(const QString& action, const QStringList& params) const;

private:
    QString m_profileName;
    std::unique_ptr<TCDVProfile> m_profile;
};

// Fills a format of the kind "Act: %-20s =%s": each %s (with optional "-" for left
// alignment, a minimum width and a ".precision" that cuts the text) takes the next argument;
// "%%" is a percent sign. Other text is copied.
QString CDVFormatText(const QString& format, const QStringList& args);
