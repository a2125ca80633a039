#pragma once
// The clerk's layout of the registration list that the list benchmarks open: the columns a list usually shows,
// written to the list's section of the user preferences. `plateColumn` names the plate column of the layout.
#include "platform/ini/IniFile.h"

#include <QString>

namespace kyxbench
{

inline void WriteRegtListLayout(const QString& userPrefsFile, const QString& plateColumn)
{
    kyx::IniFile ini(userPrefsFile);
    const QString lines[] = {QStringLiteral("Control=70;;Control;;F"), QStringLiteral("TransactionStatus=30;;St;;F"),
                             QStringLiteral("Own1LastName=120;;Last Name;;F"),
                             QStringLiteral("Own1FirstName=100;;First Name;;F"), QStringLiteral("VehVIN=140;;VIN;;F"),
                             plateColumn + QStringLiteral("=70;;Plate;;F"), QStringLiteral("VehMake=50;;Make;;F"),
                             QStringLiteral("NotaryDate=80;;Purchased;;F"), QStringLiteral("TankDate=80;;Deadline;;F")};
    for (const QString& text : lines)
        ini.writeString(QStringLiteral("frmRegtList"), text.section(u'=', 0, 0), text.section(u'=', 1));
}

} // namespace kyxbench
