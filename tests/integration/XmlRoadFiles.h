#pragma once
// The map file and the small style sheet of the XML road's suites: a CSV DMS export of seven columns, one REGT
// element per record.
#include "support/ServerTestDatabase.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

namespace kyxtest
{

inline const QByteArray kXmlRoadMap = "; the test DMS export\nFieldDelimiter=,\nHeaderLines=1\nField=Control\n"
                                      "Field=Own1LastName\nField=VehYear\nField=Lien1Amount\nField=Lien1Date\n"
                                      "Field=VehVIN\nField=Nonsense\n";

inline const QByteArray kXmlRoadStyle = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="xml" encoding="UTF-16"/>
<xsl:template match="/"><DEALS><xsl:for-each select="Records/Record"><REGT><xsl:copy-of select="*"/></REGT></xsl:for-each></DEALS></xsl:template>
</xsl:stylesheet>
)";

// A DMS export of the map above with one deal of each control, the buyer and the vehicle alike.
inline QByteArray XmlRoadDeals(const QStringList& controls)
{
    QByteArray csv = "Control,Name,Year,Amount,Date,VIN,X\r\n";
    for (const QString& control : controls)
        csv += control.toLatin1() + ",BUYER,2021,1,01012026,V,q\r\n";
    return csv;
}

// Starts the XML road's import in a process of its own (kyx_xml_import_runner, whose arguments these are), on the
// server database of the test when the suites run there.
inline void StartXmlImportRunner(QProcess& runner, const QStringList& arguments)
{
    runner.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/kyx_xml_import_runner"));
    runner.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& setting : ServerTestDatabaseEnvironment())
        environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    runner.setProcessEnvironment(environment);
    runner.start();
}

} // namespace kyxtest
