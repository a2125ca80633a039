#pragma once
// The map file and the small style sheet of the XML road's suites: a CSV DMS export of seven columns, one REGT
// element per record.
#include <QByteArray>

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

} // namespace kyxtest
