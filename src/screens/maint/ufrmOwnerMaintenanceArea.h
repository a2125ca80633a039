#pragma once
// The owner screen's edit area (group " Owner") and its salvage fields.
#include "screens/maint/ufrmNameMaintenanceArea.h"
#include "screens/maint/ufrmNameMaintenanceRules.h"

class TOwnerMaintArea : public TMaintEditArea
{
public:
    explicit TOwnerMaintArea(kyx::db::DataSource* source, QWidget* parent = nullptr);
    // Indicator for a salvage company, Dismantler Number for a salvage company or a registration service.
    void ShowSalvageFields(NameMaintenance::SalvageFields fields);

private:
    // Leaving the ZIP: when the explosion has filled the city list with more than one city, it drops down.
    void ZipLeft();
};
