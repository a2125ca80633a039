#pragma once
// A scripted web VIN service for the decoder facade, and the vPIC file the local decoder reads.
#include "Lib/vehicle/uVEVorizovezod.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <deque>
#include <gtest/gtest.h>

namespace vintest
{

inline QString VpicFile()
{
    const QString path = QDir(kyxtest::programDir()).filePath(QStringLiteral("vpic/vpic.lite.db"));
    EXPECT_TRUE(QFileInfo(path).isFile()) << "the vPIC data file is missing: " << path.toStdString();
    return path;
}

// Answers in the order queued; an empty queue answers status "1". "throw" as status raises.
class ScriptedVinService : public IVinWebService
{
public:
    TVinWebAnswer GetVinInfo(const QString& vin, bool, bool) override
    {
        asked << vin;
        if (answers.empty())
            return {QStringLiteral("1"), {}};
        TVinWebAnswer a = answers.front();
        answers.pop_front();
        if (a.Status == QLatin1String("throw"))
            throw std::runtime_error("the service cannot be reached");
        if (a.Reply.VIN.isEmpty())
            a.Reply.VIN = vin;
        return a;
    }

    static TVinWebAnswer Decoded(const QString& make, const QString& year, const QString& body,
                                 const QString& vinError = {})
    {
        TVinWebAnswer a{QStringLiteral("0"), {}};
        a.Reply.Make = make;
        a.Reply.ModelYear = year;
        a.Reply.Body = body;
        a.Reply.VehicleType = QStringLiteral("P");
        a.Reply.Fuel = QStringLiteral("G");
        a.Reply.VINError = vinError;
        return a;
    }

    std::deque<TVinWebAnswer> answers;
    QStringList asked;
};

} // namespace vintest
