#pragma once
// Upper-case text in an edit, for typed, pasted and dropped text alike.
#include <QValidator>

class TCDVUpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};
