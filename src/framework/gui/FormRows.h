#pragma once
// A form's caption-and-field rows declared as a table and laid on a grid by one function, so that a screen or
// dialog says where its fields go instead of building each label by hand.
#include <QList>
#include <QString>
#include <functional>

class QGridLayout;
class QLabel;
class QWidget;

// One field of a form and the caption that names it.
struct TFormRow {
    QString Caption;          // the label's text ("&" marks the key that focuses the field); empty: no label
    QWidget* Field = nullptr; // made by the caller, with its object name already set
    int Width = 0;            // the field's least width in pixels; 0 leaves it to the field's own size hint
    int Row = 0;
    int Column = 0; // the label's column; the field sits in the next one
};

// Makes a row's label; the default makes a plain QLabel.
using TFormLabelMaker = std::function<QLabel*(const QString& caption, QWidget* parent)>;

// Lays each row's label and field on grid. A label is named "lbl" + its field's object name and has the field
// as its buddy. The fields follow one another in the tab order as the rows do. Returns one entry per row: its
// label, or nullptr for a row without a caption.
QList<QLabel*> AddFormRows(QGridLayout* grid, const QList<TFormRow>& rows, const TFormLabelMaker& makeLabel = {});
