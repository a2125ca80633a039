#pragma once
// The keys of a deal line in the import buffer "FBuffer.txt" and the one-letter dealer-system codes.
#include <QString>
#include <array>

// The 94 keys in their index order (index 0 is the control number).
inline constexpr int kImpFieldCount = 94;
extern const std::array<QStringView, kImpFieldCount> cFieldNames;
// A 95th key outside the table, read by name: the first buyer's name suffix (JR, SR, III ...).
inline constexpr QStringView imp_Buyer1Suffix = u"imp_Buyer1Suffix";

// The dealer-system codes in their fixed order; the mapping uses the first ("O"), fifth ("P") and sixth ("Y").
extern const std::array<QStringView, 10> cDMSCodes;

// Index of a key in cFieldNames (letter case ignored), -1 when it is none of them.
int ImpFieldIndex(QStringView key);
