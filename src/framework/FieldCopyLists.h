#pragma once
// The field-copy lists of the product INI: for each pick list the registration screen and the template screen
// open, lines "pick-list column=registration column" naming which columns of the picked owner, lienholder or
// insurer go into which columns of the deal.
#include <QStringList>

namespace kyx
{
class IniFile;
}

struct TFieldCopyLists {
    QStringList ownerToOwner, ownerToOwner2, ownerToLessor, ownerToLessee, ownerToLessee2, lienToLien1,
        lienToLien2, insToIns;

    // The sections "OWNER TO OWNER" ... "INS TO INS"; a missing section is an empty list.
    static TFieldCopyLists Read(const kyx::IniFile& ini);
};
