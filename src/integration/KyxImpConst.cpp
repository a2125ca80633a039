/*
 * Holds the fixed key table of a deal line and the dealer-system codes, and turns a key into its
 * position in that table. The position is the key's identity for code that works by index, so the
 * order of the entries matters as much as their spelling. Both tables are constant and share no
 * state with the lookup's callers.
 */
#include "integration/KyxImpConst.h"

// Indexes run row by row with four keys to a row: imp_Control is 0, imp_Buyer1MiddleName 4,
// imp_VehVIN 79 and imp_Buyer2Zip 93. Inserting or moving a key shifts the index of those after
// it. A key too many does not compile, but one too few leaves an empty view at the end without any
// error.
const std::array<QStringView, kImpFieldCount> cFieldNames = {
    u"imp_Control",          u"imp_Buyer1Type",       u"imp_Buyer1LastName",   u"imp_Buyer1FirstName",
    u"imp_Buyer1MiddleName", u"imp_Buyer1Fullname",   u"imp_Buyer1Chg",        u"imp_Buyer1Supp",
    u"imp_Buyer1Id",         u"imp_Buyer1DOB",        u"imp_Buyer2Type",       u"imp_Buyer2LastName",
    u"imp_Buyer2FirstName",  u"imp_Buyer2MiddleName", u"imp_Buyer2FullName",   u"imp_Buyer2Chg",
    u"imp_Buyer2Supp",       u"imp_Buyer2Id",         u"imp_Buyer2DOB",        u"imp_Buyer3Type",
    u"imp_Buyer3LastName",   u"imp_Buyer3FirstName",  u"imp_Buyer3MiddleName", u"imp_Buyer3FullName",
    u"imp_Buyer3Chg",        u"imp_Buyer3Supp",       u"imp_Buyer3Id",         u"imp_Buyer3DOB",
    u"imp_BuyerAddress1",    u"imp_BuyerAddress2",    u"imp_BuyerCity",        u"imp_BuyerState",
    u"imp_BuyerZip",         u"imp_BuyerCounty",      u"imp_LessorType",       u"imp_LessorName",
    u"imp_LessorFirstName",  u"imp_LessorMiddleName", u"imp_LessorFullName",   u"imp_LessorSupp",
    u"imp_LessorId",         u"imp_LessorDOB",        u"imp_LessorAddress1",   u"imp_LessorAddress2",
    u"imp_LessorCity",       u"imp_LessorState",      u"imp_LessorZip",        u"imp_LessorCounty",
    u"imp_LienCount",        u"imp_Lien1FirstName",   u"imp_Lien1MiddleName",  u"imp_Lien1LastName",
    u"imp_Lien1FullName",    u"imp_Lien1Address1",    u"imp_Lien1Address2",    u"imp_Lien1City",
    u"imp_Lien1State",       u"imp_Lien1ZIP",         u"imp_Lien1County",      u"imp_Lien1Date",
    u"imp_Lien1Code",        u"imp_Lien1Amount",      u"imp_Lien1Id",          u"imp_Lien1Chg",
    u"imp_Lien2FirstName",   u"imp_Lien2MiddleName",  u"imp_Lien2LastName",    u"imp_Lien2FullName",
    u"imp_Lien2Address1",    u"imp_Lien2Address2",    u"imp_Lien2City",        u"imp_Lien2State",
    u"imp_Lien2ZIP",         u"imp_Lien2County",      u"imp_Lien2Date",        u"imp_Lien2Code",
    u"imp_Lien2Amount",      u"imp_Lien2Id",          u"imp_VehStatus",        u"imp_VehVIN",
    u"imp_VehOdomStatus",    u"imp_VehOdomReading",   u"imp_DMSCode",          u"imp_DealType",
    u"imp_PurchaseDate",     u"imp_PurchasePrice",    u"imp_TaxAmount",        u"imp_VehModel",
    u"imp_Cylinders",        u"imp_VehGrossWeight",   u"imp_Buyer2Address1",   u"imp_Buyer2City",
    u"imp_Buyer2State",      u"imp_Buyer2Zip",
};

// Addressed by position, not searched: "O" stands at 0 and again at 8, so a letter alone does not
// name one entry.
const std::array<QStringView, 10> cDMSCodes = {u"O", u"G", u"D", u"L", u"P", u"Y", u"S", u"V", u"O", u"M"};

// Scans from the front, so "IMP_VEHVIN" gives 79 after 80 comparisons. The whole key must match:
// blanks around it, or a key outside the table such as imp_Buyer1Suffix, give -1, which callers
// must test before using the result as an index.
int ImpFieldIndex(QStringView key)
{
    for (int i = 0; i < kImpFieldCount; ++i) {
        if (cFieldNames[i].compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
