#pragma once
// The seven pages of "Template Maintenance", declared as the registration screen declares its own: page, group,
// kind, control name, column, caption and length, in tab order. A template holds the registration columns, so
// the pages lay out with the registration screen's page builder and the lists show the registration screen's
// lists; the controls keep that screen's names where they edit the same column for the same meaning (its hints
// follow them).
#include "screens/entry/RegtEntryLayout.h"

// The pages in tab order, with the images their tabs show while the page is valid and invalid.
const QList<TRegtPage>& DefaultMaintPages();
// Every bound control of the pages.
const QList<TRegtControl>& DefaultMaintControls();
