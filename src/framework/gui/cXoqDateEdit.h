#pragma once
// A date edit with a drop-down calendar whose weekend is Saturday and Sunday.
#include <QDateEdit>

class TXoqDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit TXoqDateEdit(QWidget* parent = nullptr);
};
