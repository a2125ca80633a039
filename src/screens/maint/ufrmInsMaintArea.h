#pragma once
// The insurance-company screen's edit area (group " Insurance Information ").
#include "screens/maint/ufrmNameMaintenanceArea.h"

class TInsMaintArea : public TMaintEditArea
{
public:
    explicit TInsMaintArea(kyx::db::DataSource* source, QWidget* parent = nullptr);
};
