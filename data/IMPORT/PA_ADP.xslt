<?xml version="1.0" encoding="UTF-8"?>
<!-- The deals of the ADP web-suite recovery (translated by PA_ADP.ltm) as registration rows: the deal number is
     the control number; the buyers are the owners, or on a lease (a lessor is named) the lessees, with the lessor
     as the single owner. Dates come as MM/DD/YYYY and leave as MMDDYYYY; the cash price comes in cents. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="xml" encoding="UTF-8" indent="yes"/>

<xsl:template match="/">
  <DEALS><xsl:apply-templates select="AdpDeals/AdpDeal"/></DEALS>
</xsl:template>

<xsl:template match="AdpDeal">
  <xsl:variable name="lease" select="normalize-space(Lessor_Name1) != ''"/>
  <xsl:variable name="twoBuyers" select="normalize-space(Deal_CoName1) != ''"/>
  <REGT>
    <xsl:call-template name="column"><xsl:with-param name="name">Control</xsl:with-param><xsl:with-param name="value" select="Deal_DealNo"/></xsl:call-template>
    <xsl:call-template name="column"><xsl:with-param name="name">VehVIN</xsl:with-param><xsl:with-param name="value" select="Deal_VIN"/></xsl:call-template>
    <xsl:call-template name="column"><xsl:with-param name="name">VehYear</xsl:with-param><xsl:with-param name="value" select="Deal_Year"/></xsl:call-template>
    <xsl:call-template name="column"><xsl:with-param name="name">VehMake</xsl:with-param><xsl:with-param name="value" select="Deal_Make"/></xsl:call-template>
    <xsl:call-template name="column"><xsl:with-param name="name">VehModel</xsl:with-param><xsl:with-param name="value" select="Deal_Model"/></xsl:call-template>
    <xsl:call-template name="column"><xsl:with-param name="name">NotaryDate</xsl:with-param><xsl:with-param name="value" select="translate(Deal_ContractDate, '/', '')"/></xsl:call-template>
    <xsl:if test="string(number(Deal_CashPrice)) != 'NaN'">
      <Warranty><xsl:value-of select="format-number(number(Deal_CashPrice) div 100, '0.00')"/></Warranty>
    </xsl:if>
    <xsl:choose>
      <xsl:when test="$lease">
        <Own1Type>L</Own1Type>
        <OwnNames>1</OwnNames>
        <xsl:call-template name="column"><xsl:with-param name="name">Own1LastName</xsl:with-param><xsl:with-param name="value" select="Lessor_Name1"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">LeaseNameType</xsl:with-param><xsl:with-param name="value" select="Deal_Name"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">LeaseName</xsl:with-param><xsl:with-param name="value" select="Deal_Name1"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">LeaseFirstName</xsl:with-param><xsl:with-param name="value" select="Deal_FirstName"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">LeaseMiddleName</xsl:with-param><xsl:with-param name="value" select="Deal_MiddleName"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">LeaseAddress</xsl:with-param><xsl:with-param name="value" select="Owner_Address"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">LeaseCity</xsl:with-param><xsl:with-param name="value" select="Owner_City"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">LeaseState</xsl:with-param><xsl:with-param name="value" select="Owner_State"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">LeaseZIP</xsl:with-param><xsl:with-param name="value" select="Owner_ZipOrPostalCode"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">Lease2NameType</xsl:with-param><xsl:with-param name="value" select="Deal_CoBuyer"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">Lease2Name</xsl:with-param><xsl:with-param name="value" select="Deal_CoName1"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">Lease2FirstName</xsl:with-param><xsl:with-param name="value" select="Deal_CoFirstName"/></xsl:call-template>
        <LeaseNames><xsl:choose><xsl:when test="$twoBuyers">2</xsl:when><xsl:otherwise>1</xsl:otherwise></xsl:choose></LeaseNames>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="column"><xsl:with-param name="name">Own1Type</xsl:with-param><xsl:with-param name="value" select="Deal_Name"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">Own1LastName</xsl:with-param><xsl:with-param name="value" select="Deal_Name1"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">Own1FirstName</xsl:with-param><xsl:with-param name="value" select="Deal_FirstName"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">OwnA1MiddleName</xsl:with-param><xsl:with-param name="value" select="Deal_MiddleName"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">OwnAddress1</xsl:with-param><xsl:with-param name="value" select="Owner_Address"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">OwnCity</xsl:with-param><xsl:with-param name="value" select="Owner_City"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">OwnState</xsl:with-param><xsl:with-param name="value" select="Owner_State"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">OwnZIP</xsl:with-param><xsl:with-param name="value" select="Owner_ZipOrPostalCode"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">Own2Type</xsl:with-param><xsl:with-param name="value" select="Deal_CoBuyer"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">Own2LastName</xsl:with-param><xsl:with-param name="value" select="Deal_CoName1"/></xsl:call-template>
        <xsl:call-template name="column"><xsl:with-param name="name">Own2FirstName</xsl:with-param><xsl:with-param name="value" select="Deal_CoFirstName"/></xsl:call-template>
        <OwnNames><xsl:choose><xsl:when test="$twoBuyers">2</xsl:when><xsl:otherwise>1</xsl:otherwise></xsl:choose></OwnNames>
      </xsl:otherwise>
    </xsl:choose>
    <!-- On a lease the finance source that is the lessor itself is no lienholder. -->
    <xsl:variable name="lien" select="normalize-space(LienHolder_Name1) != '' and not($lease and normalize-space(LienHolder_Name1) = normalize-space(Lessor_Name1))"/>
    <xsl:if test="$lien"><Lien1LastName><xsl:value-of select="LienHolder_Name1"/></Lien1LastName></xsl:if>
    <LienNames><xsl:choose><xsl:when test="$lien">1</xsl:when><xsl:otherwise>0</xsl:otherwise></xsl:choose></LienNames>
  </REGT>
</xsl:template>

<!-- A column only where the deal gives a value. -->
<xsl:template name="column">
  <xsl:param name="name"/>
  <xsl:param name="value"/>
  <xsl:if test="normalize-space($value) != ''"><xsl:element name="{$name}"><xsl:value-of select="$value"/></xsl:element></xsl:if>
</xsl:template>

</xsl:stylesheet>
