/*
 * Adds a favourites menu and favourite colouring to the data entry form, for screens that list
 * names. A menu choice sends the selected ids with the mark, or with an empty string, to the
 * rules; afterwards the grid is reloaded, FavoritesChanged lets a derived screen react, and the
 * actions are refreshed. EnableFavorites is the second hook and runs at the end of UpdateActions.
 * During painting the delegate reads each row's mark from the grid's model and asks the rules for
 * the colours.
 */
#include "screens/maint/ufrmNameMaintenance.h"

#include "screens/maint/ufrmNameMaintenanceRules.h"

#include "Lib/ddv/uDMDDV.h"
#include "framework/gui/cKyxGrid.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>

#include <exception>

// Paints a favourite row: its background, and (lienholders) the text of an unselected one in green. The mark
// is read from the row's "Favorite" column.
class TfrmNameMaintenance::TFavoriteDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool textColoured = false;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base fills the option from the model first; colours set before this call could be
        // overwritten by it.
        QStyledItemDelegate::initStyleOption(option, index);
        const QString mark = Mark(index);
        const bool selected = option->state.testFlag(QStyle::State_Selected);
        // A selected row keeps its normal background so that the selection stays visible. Without
        // a colour from the rules the option is left unchanged.
        if (const auto background = NameMaintenance::NameRowBackground(mark); background && !selected)
            option->backgroundBrush = *background;
        if (!textColoured)
            return;
        if (const auto text = NameMaintenance::LienRowText(mark, selected))
            option->palette.setColor(QPalette::Text, *text);
    }

private:
    static QString Mark(const QModelIndex& index)
    {
        // Any other model, such as a proxy, fails this cast, and its rows are then painted as
        // having no mark.
        const auto* model = qobject_cast<const TKyxDatasetModel*>(index.model());
        if (model == nullptr)
            return {};
        // The mark's column is found by field name, ignoring case, so it may stand anywhere in the
        // grid. If the model lacks it, the mark is empty.
        for (int column = 0; column < model->columnCount(); ++column) {
            const kyx::db::Field* field = model->FieldAt(column);
            if (field != nullptr && field->FieldName().compare(NameMaintenance::FavoriteField(), Qt::CaseInsensitive) == 0)
                return index.sibling(index.row(), column).data().toString();
        }
        return {};
    }
};

TfrmNameMaintenance::TfrmNameMaintenance(TdmDDV& ddv, QWidget* parent)
    : TCustomDataEntryForm(ddv, parent), m_delegate(new TFavoriteDelegate(this))
{
    setWindowTitle(QStringLiteral("Name Maintenance"));
    actAddFavorites = new QAction(QStringLiteral("Add"), this);
    actAddFavorites->setObjectName(QStringLiteral("actAddFavorites"));
    actRemoveFavorites = new QAction(QStringLiteral("Remove"), this);
    actRemoveFavorites->setObjectName(QStringLiteral("actRemoveFavorites"));
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pmFavorites"));
    menu->addAction(actAddFavorites);
    menu->addAction(actRemoveFavorites);
    auto* favourites = new QAction(QStringLiteral("&Favorites"), this);
    favourites->setObjectName(QStringLiteral("actFavorites"));
    favourites->setToolTip(QStringLiteral("Add/Remove Favorites"));
    favourites->setMenu(menu);
    tlbFavorites = AddToolAction(favourites);
    tlbFavorites->setObjectName(QStringLiteral("tlbFavorites"));
    // A click opens the menu at once; the button's own action has no handler.
    tlbFavorites->setPopupMode(QToolButton::InstantPopup);
    connect(actAddFavorites, &QAction::triggered, this,
            [this] { ChangeFavoriteStatus(NameMaintenance::FavoriteMark()); });
    // The empty string is the value that takes the mark away.
    connect(actRemoveFavorites, &QAction::triggered, this, [this] { ChangeFavoriteStatus(QString()); });
    // A view does not own its item delegate; this one belongs to the window, its parent.
    gridPickList->setItemDelegate(m_delegate);
}

void TfrmNameMaintenance::SetFavoriteTextColoured(bool coloured)
{
    // Only the flag changes and no repaint is requested, so rows already on screen take the new
    // colour when they are next painted.
    m_delegate->textColoured = coloured;
}

void TfrmNameMaintenance::ChangeFavoriteStatus(const QString& value)
{
    if (PickList() == nullptr)
        return;
    const QStringList keys = SelectedIDs();
    try {
        NameMaintenance::ChangeFavoriteStatus(*PickList(), keys, value, MaintDDV());
    } catch (const std::exception& e) {
        // After a failure the steps below still run, so the grid is reloaded either way.
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    }
    gridPickList->DatasetModel()->Reload(); // the marks were stored while the grid was not listening
    FavoritesChanged();
    UpdateActions();
}

void TfrmNameMaintenance::UpdateActions()
{
    TCustomDataEntryForm::UpdateActions();
    EnableFavorites();
}

void TfrmNameMaintenance::EnableFavorites()
{
    // The tests go from pointer to open state to rows to column, since each relies on the one
    // before. Without the favourite column there is nowhere to keep a mark, so both actions stay
    // off.
    const bool row = PickList() != nullptr && PickList()->Active() && !PickList()->IsEmpty() &&
                     PickList()->FindField(NameMaintenance::FavoriteField()) != nullptr;
    actAddFavorites->setEnabled(row);
    actRemoveFavorites->setEnabled(row);
}
