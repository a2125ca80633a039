// The DMS ids of the direct deal import: the workstation INI's company section and the DMS id INI.
#include "framework/cIniFiles.h"
#include "framework/cKyxSettings.h"

#include <QFileInfo>
#include <exception>

namespace
{

// The workstation INI's name with "DUQ.INI" in place of ".INI".
kyx::IniFile dmsIdIni()
{
    // Cuts the four characters of ".INI", so the name must end in an extension of that length:
    // XOCONFIG.INI becomes XOCONFIG, then XOCONFIGDUQ.INI.
    QString name = ConfigINI().IniFileName();
    name.chop(4);
    return kyx::IniFile(name + QStringLiteral("DUQ.INI"));
}

QString dmsSection(const QString& Acmf, const QString& ADMS)
{
    // The codes are joined as given, without trimming, so loading and erasing need the same ADMS
    // text that was used for saving.
    return Acmf + ADMS;
}

void writeCompanyIds(TKyxSettings& settings, const QString& Acmf, const QString& ADMS, const QString& AEntId,
                     const QString& AStoreID)
{
    // An exception from one setter skips the keys after it and passes to the public save
    // functions, which turn it into false.
    settings.SetDUQDMS(Acmf, ADMS);
    settings.SetEnterpriseID(Acmf, AEntId);
    settings.SetStoreID(Acmf, AStoreID);
}

void writeDmsIds(const QString& Acmf, const QString& ADMS, const QString& AEntId, const QString& AStoreID)
{
    // With a blank code the section name would hold nothing but the company code and blanks, so no
    // ids are written.
    if (ADMS.trimmed().isEmpty())
        return;
    kyx::IniFile ini = dmsIdIni();
    ini.writeString(dmsSection(Acmf, ADMS), QStringLiteral("Ent"), AEntId);
    ini.writeString(dmsSection(Acmf, ADMS), QStringLiteral("Store"), AStoreID);
}

} // namespace

bool TKyxSettings::SaveDUQConfigValues(const QString& Acmf, const QString& ADMS, const QString& AEntId,
                                       const QString& AStoreID, bool AOdometer, bool ACashPrice, bool ATotalTrades,
                                       bool ATax1Base, bool ATotalTaxableFees)
{
    try {
        // The company's section goes first, so after a failure in the DMS id INI the new ids are
        // already stored there.
        writeCompanyIds(*this, Acmf, ADMS, AEntId, AStoreID);
        writeDmsIds(Acmf, ADMS, AEntId, AStoreID);
        // The posting flags belong to one DMS only; the others keep what is stored.
        if (ADMS == QLatin1String("QEL")) {
            SetOdometer(Acmf, AOdometer);
            SetCashPrice(Acmf, ACashPrice);
            SetTotalTrades(Acmf, ATotalTrades);
            SetTax1Base(Acmf, ATax1Base);
            SetTotalTaxableFees(Acmf, ATotalTaxableFees);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TKyxSettings::SaveDUQConfigValues(const QString& Acmf, const QString& ADMS, const QString& AEntId,
                                       const QString& AStoreID)
{
    try {
        // The DMS id INI is not touched here, so LoadDUQConfigData still returns the ids saved
        // earlier by one of the other forms.
        writeCompanyIds(*this, Acmf, ADMS, AEntId, AStoreID);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TKyxSettings::SaveDUQConfigValues(const QString& Acmf, const QString& ADMS, const QString& AEntId,
                                       const QString& AStoreID, const QString& ADMSExtn)
{
    try {
        writeCompanyIds(*this, Acmf, ADMS, AEntId, AStoreID);
        SetDUQDMSExtn(Acmf, ADMSExtn);
        writeDmsIds(Acmf, ADMS, AEntId, AStoreID);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TKyxSettings::LoadDUQConfigData(const QString& Acmf, const QString& ADMS, QString& AEntID, QString& AStoreID) const
{
    const kyx::IniFile ini = dmsIdIni();
    // Reads the DMS id INI and not the company's section, which holds just the ids saved last;
    // here each DMS of a company has its own pair.
    AEntID = ini.readString(dmsSection(Acmf, ADMS), QStringLiteral("Ent"));
    AStoreID = ini.readString(dmsSection(Acmf, ADMS), QStringLiteral("Store"));
}

void TKyxSettings::DeleteDUQConfigData(const QString& Acmf, const QString& ADMS)
{
    // The company's section in the workstation INI keeps its DMS code and ids. Unlike in the save
    // functions, no exception is caught here.
    dmsIdIni().eraseSection(dmsSection(Acmf, ADMS));
}

bool TKyxSettings::DUQConfigFileExists() const
{
    // Tests for the file alone; true does not mean that a given company has a section in it.
    return QFileInfo::exists(dmsIdIni().pathOnDisk());
}
