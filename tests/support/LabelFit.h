#pragma once
// How the texts of a window's labels fit the room the labels have: each text laid out as the label lays it out,
// line by line at the label's width. A box that cuts its text at the edge (a long address without blanks) shows
// here as a line wider than its label, or as more lines than the label is tall.

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>

namespace kyxtest
{

struct LabelFit {
    QStringList cut;      // the lines that run past their label's width
    QStringList tooShort; // a label too short for the lines of its text, with how many and how tall
    int lines = 0;        // the lines of every label shown
};

inline LabelFit FitOfLabels(QWidget* window)
{
    LabelFit fit;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const int width = label->contentsRect().width();
        QTextLayout layout(label->text(), label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal height = 0;
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            height += line.height();
            ++lines;
            if (line.naturalTextWidth() > width)
                fit.cut << label->text().mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        fit.lines += lines;
        if (height > label->contentsRect().height() + 1)
            fit.tooShort << QStringLiteral("%1 lines need %2 px, the label has %3")
                                .arg(lines)
                                .arg(height)
                                .arg(label->contentsRect().height());
    }
    return fit;
}

} // namespace kyxtest
