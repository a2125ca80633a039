#pragma once
// The lienholder screen's edit area (group " Lienholder").
#include "screens/maint/ufrmNameMaintenanceArea.h"

class TLienMaintArea : public TMaintEditArea
{
public:
    explicit TLienMaintArea(kyx::db::DataSource* source, QWidget* parent = nullptr);
};
