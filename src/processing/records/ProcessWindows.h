#pragma once
// The windows the transaction module's runs show the clerk, and where a run nobody watches writes its problems.
// The module holds them; the program hands it its windows when it makes the module. Each one left empty behaves
// as a run without a display: the captioned box goes to the dialog service as a standard box, no inventory
// dialog commits, no back-out that needs a choice is sent, a batch of inquiries runs without progress and prints
// before its send returns, and recovery problems go to the warning output.
#include "processing/records/CustomMsgDlg.h"
#include "processing/records/udmProcessInventory.h"

#include <QString>
#include <functional>
#include <memory>

struct TBackoutChoice;
namespace kyx::db
{
class Dataset;
}

// The progress of a batch of two or more inquiries, with a Cancel button polled between inquiries.
class IInquiryProgress
{
public:
    virtual ~IInquiryProgress() = default;
    virtual void Start(int maximum) = 0; // position 0, shown
    virtual void SetCaption(const QString& caption) = 0;
    virtual void Step() = 0;
    virtual bool Cancelled() const = 0;
    virtual void Finish() = 0; // hidden
};

struct TInquiryWindows {
    // Makes the progress dialog; without it a batch runs without one (and cannot be cancelled).
    std::function<std::unique_ptr<IInquiryProgress>()> MakeProgress;
    // Runs the printout of a sent batch's answers once the screen that sent them has finished with the send
    // (it closes when its list empties, and that would take the activation from the answer's window, which
    // closes when it loses it). Without it the printout runs before the send returns.
    std::function<void(std::function<void()> printout)> AfterSend;
    // The entry screen's duplicate-title address after a "DT" vehicle transfer (the row is being edited); the
    // entry screen sets it while it is open.
    std::function<void(kyx::db::Dataset& row)> UpdateDuplicateTitleUI;
    // The entry screen's power-of-attorney boxes: the working flag string, box 1..4 checked, the boxes enabled,
    // and the owner and lessee power-of-attorney panels brought in line with the boxes.
    std::function<void(const QString& flags)> SetDLDVStatus;
    std::function<void(int box)> CheckPOA;
    std::function<void(bool enabled)> EnablePOABoxes;
    std::function<void()> EnablePOAInfo;
};

// Runs the back-out dialog; true when the clerk pressed OK (the choice filled in).
using TBackoutDialogHook = std::function<bool(TBackoutChoice& choice)>;

// Where unattended recovery problems go.
using TRecoveryLog = std::function<void(const QString& message, const QString& caption)>;

struct TProcessWindows {
    // The box whose buttons carry the captions a run gives them.
    TCustomMsgDlgPresenter CaptionedBox;
    // The name-change question and the inventory confirmation after an accepted preliminary record.
    TInventoryDialogs Inventory;
    // How a back-out handles the deal's plate and stickers, and why.
    TBackoutDialogHook Backout;
    // The inquiry batch's progress and printout, and the entry screen's part in a preload.
    TInquiryWindows Inquiry;
    // The application's error log, for what a recovery nobody watches runs into.
    TRecoveryLog RecoveryLog;
};
