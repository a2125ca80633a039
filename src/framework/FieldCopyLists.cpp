/*
 * Fills the field-copy lists from the product INI, driven by a table that pairs each section name
 * with the member receiving its lines.
 */
#include "framework/FieldCopyLists.h"

#include "platform/ini/IniFile.h"

TFieldCopyLists TFieldCopyLists::Read(const kyx::IniFile& ini)
{
    static const struct {
        const char* section;
        // A pointer to member, so one loop can fill every list; a new list needs a row here
        // besides its field.
        QStringList TFieldCopyLists::*list;
    } sections[] = {
        {"OWNER TO OWNER", &TFieldCopyLists::ownerToOwner},   {"OWNER TO OWNER2", &TFieldCopyLists::ownerToOwner2},
        {"OWNER TO LESSEE", &TFieldCopyLists::ownerToLessee}, {"OWNER TO LESSEE2", &TFieldCopyLists::ownerToLessee2},
        {"OWNER TO Lessor", &TFieldCopyLists::ownerToLessor}, {"LIEN TO LIEN1", &TFieldCopyLists::lienToLien1},
        {"LIEN TO LIEN2", &TFieldCopyLists::lienToLien2},     {"INS TO INS", &TFieldCopyLists::insToIns},
    };
    TFieldCopyLists lists;
    for (const auto& s : sections)
        lists.*s.list = ini.readSectionValues(QString::fromLatin1(s.section));
    return lists;
}
