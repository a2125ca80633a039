#pragma once
// How the simulated host answers a record. Each record type has a few simple rules of its own (see README.md);
// the answer is the request with the host's fields written into it.
#include "SimRecord.h"
#include "SimState.h"

#include <QPair>
#include <optional>
#include <QString>

namespace hostsim
{

struct SimAnswer {
    bool errorPacket = false; // the text is an error message instead of a record
    QString text;
};

class SimRules
{
public:
    SimRules(SimState& state, QString stateCode);

    // Answers one record text sent by company (the company the session was opened for).
    SimAnswer answer(const QString& record);

    // Fault "othercontrol": answers carry another control number (or inquiry reference) than the request.
    void setWrongControl(bool on) { m_wrongControl = on; }
    // Faults "heldwid" (a registration answer held for a dropped WID, result "R"), "refused" (a registration
    // answer refused, result "1") and "dldvrefused" (an inquiry answer that is a refused licence verification);
    // empty: none.
    void setRefusalFault(const QString& mode) { m_refusalFault = mode; }

private:
    // Registration records.
    SimAnswer registration(SimRecord& r);
    SimAnswer preliminary(SimRecord& r);
    QStringList reserveItems(SimRecord& r, const QString& control);
    QString ownerOnRecord(SimRecord& r, const TitleOnRecord& title, QStringList& notes) const;
    SimAnswer pendOrComplete(SimRecord& r, bool complete);
    SimAnswer backout(SimRecord& r, bool returnToState);
    SimAnswer recover(SimRecord& r);
    SimAnswer amend(SimRecord& r);
    QStringList checkDeal(const SimRecord& r) const;
    QStringList holdItems(const SimRecord& r, const QString& status);
    QString reserve(const QString& company, const QString& type, const QString& control, const QString& wanted);
    void writeFees(SimRecord& r) const;
    void writeExpiry(SimRecord& r) const;
    void writeNmvtis(SimRecord& r, const QString& vin) const;
    void writeCompletion(SimRecord& r) const;
    // Corrections of name and address (deal type "CT").
    // The owner (or lessee) and the transaction a correction replaces, as the host holds them.
    struct Earlier {
        QString name, line1, line2, city, state, county, zip;
        QString transaction, wid, titleDate, processDate, depositDate;
    };
    std::optional<Earlier> earlierRecord(const SimRecord& r) const;
    std::optional<Earlier> earlierDeal(const SimRecord& r, bool lessee) const;
    void writeCorrection(SimRecord& r) const;
    void writeKeptRegistration(SimRecord& r) const;

    // The vehicle as the state holds it: its title on record brought up to date by the deals the host completed
    // for it since; found by VIN, title number or plate (of the latest deal naming it, else of the title).
    std::optional<TitleOnRecord> vehicleOnRecord(SimState::TitleKey key, const QString& value) const;

    // Inquiry records.
    SimAnswer inquiry(SimRecord& r);
    SimAnswer titleInquiry(SimRecord& r);
    SimAnswer licenceVerification(SimRecord& r);
    SimAnswer inquiryRecovery(SimRecord& r);
    void writeVehicle(SimRecord& r, const TitleOnRecord& t) const;

    // Recover-list requests and inventory actions.
    SimAnswer recoverList(SimRecord& r);
    SimAnswer inventoryAction(SimRecord& r);

    // Shared helpers.
    SimAnswer refused(SimRecord& r, const QString& code, const QStringList& messages) const;
    SimAnswer accepted(SimRecord& r, const QString& code, const QStringList& messages = {}) const;
    void stamp(SimRecord& r, Pos section9, const QString& kind, const QString& key) const;
    SimAnswer applyRefusalFault(const SimAnswer& answer, const QString& kind, int memo) const;

    SimState& m_state;
    QString m_stateCode;
    QString m_company;
    bool m_wrongControl = false;
    QString m_refusalFault;
};

// Largest number of control numbers in one recover-list answer (1 to 255).
void setRecoverListPageSize(int size);

// Helpers shared by the rule files.
namespace rules
{
// A valid VIN: 17 characters, digits and capital letters without I, O and Q.
bool validVin(const QString& vin);
// Whole cents from the record's digits (0 when empty or not a number).
qint64 cents(const QString& digits);
// "=XX" escapes for the characters that would break a record or the packed data.
QString escapePacked(const QString& text);
QString today();
// The parts that are not empty, joined by single blanks.
QString joinName(const QString& first, const QString& middle, const QString& last);
// A text that continues in a second field: a blank at the end of the first part or at the start of the second
// travels as "*", which the receiver turns back into a blank.
QPair<QString, QString> splitField(const QString& text, int firstLength, int secondLength);
// The host's wording of a deal type (VehColor) for the certificate's "Transaction:" line.
QString transactionText(const QString& dealType);
} // namespace rules

} // namespace hostsim
