#pragma once
// "Remote Title Clerk Filters": four rules of owner type, vehicle status, transaction type and make (the make
// optionally excluded), stored in "RTCFilter" when the dialog closes with OK.
#include "admin/options/RtcFilter.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class TCDVComboItemList;
class TCustomKYXApplication;

class TdlgFilters : public QDialog
{
public:
    // lists: the validation lists the boxes offer (nullptr: none, only the codes already stored); app: the
    // application object whose settings keep the filter (nullptr: none is shown or stored).
    TdlgFilters(const TCDVComboItemList* lists, TCustomKYXApplication* app, QWidget* parent = nullptr);

    // Shows the stored filter; on OK stores it (asking first when every code is empty).
    int Execute();

    std::array<QComboBox*, 4> lcbOwn{}, lcbVeh{}, lcbReg{}, lcbMake{};
    std::array<QCheckBox*, 4> chkNot{};

    void SetFilter(const kyx::options::TRtcFilter& filter);
    kyx::options::TRtcFilter GetFilter() const;

private:
    void OkClicked();

    TCustomKYXApplication* m_app;
};
