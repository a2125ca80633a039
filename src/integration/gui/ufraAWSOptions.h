#pragma once
// The ADP web-suite settings frame of the Options screen: the login, host address and time-out of the company's
// web-suite row, the product values behind asterisks, and the groups deals are looked up in. A host places it on
// a page. The settings typed are stored only by PostEdits (the Options screen's OK); a frame that goes without it
// drops them. Groups are stored as they are added, renamed or deleted.
#include "admin/gui/ufraOptions.h"
#include "integration/udmdAWS.h"

#include <QStringList>
#include <QWidget>

class QAction;
class QLineEdit;
class QPushButton;
class QTableWidget;

// What the four product fields show: the stored values only when the support access code of the day was given
// and the typed product name equals the stored one; anything else hides all four behind 15 asterisks.
QStringList AWSProductFieldTexts(const TAWSSettingsRow& stored, const QString& typedProductName, bool accessGiven);

class TfraAWSOptions : public QWidget, public IOptionsPageEdits
{
public:
    // Makes the missing tables and shows the stored row and groups.
    explicit TfraAWSOptions(TdmdAWS& data, QWidget* parent = nullptr);

    QLineEdit *dbedADPLogin = nullptr, *dbedADPPassword = nullptr, *dbedHostDmsIpAddress = nullptr,
              *dbedTimeOut = nullptr;
    QLineEdit *edProductName = nullptr, *edProductServerName = nullptr, *edProductServerPassword = nullptr,
              *edPortNumber = nullptr;
    QTableWidget* AdpGroupsDisplayGrid = nullptr;
    QPushButton *AddBtn = nullptr, *DeleteBtn = nullptr;
    QAction* actPassword = nullptr;

    // Stores what was typed into the settings fields and the group being edited.
    void PostEdits() override;
    void AddBtnClick();
    void DeleteBtnClick();
    // Ctrl+Alt+E: the first press asks for the access code and then takes the product name; the second compares.
    void actPasswordExecute();

private:
    QWidget* BuildSettingsGroup();
    QWidget* BuildGroupsGroup();
    void LoadSettings();
    void LoadGroups();
    void GroupEdited(int row, int column);
    void ShowProductTexts(const QStringList& texts);

    TdmdAWS& m_data;
    bool m_settingsEdited = false;
    bool m_filling = false;
};
