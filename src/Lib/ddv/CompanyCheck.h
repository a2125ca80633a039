#pragma once
// What a company must pass before it is stored, whichever window edits it: Company Maintenance and the
// first-start wizard's company page both run the company engine with the same rule profile over the row they
// edit, and both refuse a row the engine finds invalid or a company without a name.
#include <QString>

class QObject;
class TCDV;

class TCompanyCheck
{
public:
    // The rule profile of a company row ("INIT " and the maintenance form's name, cut to 20 characters).
    static QString ProfileName();

    explicit TCompanyCheck(TCDV& engine) : m_engine(engine) {}

    // Binds the engine to the window whose controls show the row, switches it on, applies the profile and
    // checks the whole row.
    void Start(QObject* root);
    // Switches the engine off and lets go of the window.
    void Stop();
    // Whether the row may be stored: every field valid by the engine's last pass and a name typed.
    bool Acceptable(const QString& typedName) const;

private:
    TCDV& m_engine;
};
