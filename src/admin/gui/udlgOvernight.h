#pragma once
// The "Daily Maintenance" window: shows the pass's progress, one column of marks per company, and closes only
// through Close once the pass has ended. The pass itself is TOvernight; this form only draws it.
#include "admin/daily/Overnight.h"
#include "framework/gui/uCustomDialog.h"

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

class TdlgOvernight : public TCustomDialogForm, public IOvernightView
{
public:
    // run: the pass, given this form as its view. It starts once the form is shown.
    using RunPass = std::function<TOvernightOutcome(IOvernightView&)>;
    TdlgOvernight(QStringList companyNames, bool hostStep, RunPass run, QWidget* parent = nullptr);

    const TOvernightOutcome& Outcome() const { return m_outcome; }
    QPushButton* CloseBtn() const { return m_close; }
    QLabel* TitleLabel() const { return m_title; }
    QTableWidget* Marks() const { return m_marks; }
    // The step labels, by step number.
    QLabel* StepLabel(int step) const { return m_steps.value(step); }

    void ShowCompany(const QString& name) override;
    void StepRunning(int step, bool running) override;
    void ShowMark(int companyIndex, int step, bool failed) override;
    void reject() override; // Escape and the window manager cannot close it while the pass runs

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildMarkGrid(const QStringList& companyNames, bool hostStep);
    void RunOnce();
    void SetBold(QLabel* label, bool bold);

    RunPass m_run;
    TOvernightOutcome m_outcome;
    bool m_started = false, m_finished = false;
    QLabel* m_title = nullptr;
    QLabel* m_company = nullptr;
    QList<QLabel*> m_steps;
    QTableWidget* m_marks = nullptr;
    QPushButton* m_close = nullptr;
};

// Runs the pass in the dialog; the outcome once the clerk pressed Close. An error the pass let through is logged
// through log and makes the outcome a failure.
TOvernightOutcome RunOvernightDialog(TOvernight& pass, const QStringList& companyNames, bool hostStep,
                                     const TOvernight::LogLine& log, QWidget* parent = nullptr);
