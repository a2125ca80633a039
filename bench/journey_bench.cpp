// links: xoqkyx_app kyx_test_support Qt6::Widgets Qt6::Test Qt6::Sql GTest::gtest
// The clerk's deal from Save to the printed certificate, through the real windows, with the simulated host on
// loopback (its time included): the program starts once, each run types a new deal (not timed), then Save,
// Transmit, the host's dialogs and the printout are timed until the PDF has reached the printer. A two-step deal
// is left pending by the first Transmit; its lien is verified, it is saved and transmitted again to completion.
#include "framework/gui/WidgetDialogPresenter.h"
#include "journey/JourneyDeal.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace journey;

Workstation* g_ws = nullptr;
TfrmParent* g_main = nullptr;

// The clerk ticks "Lien Verified" on the Lien page and leaves the box.
void VerifyLien(QWidget* entry)
{
    DealDesk::Page(entry, QStringLiteral("Lien"));
    if (auto* verified = entry->findChild<QAbstractButton*>(QStringLiteral("chkLienVerified"))) {
        Focus(verified);
        Key(verified, Qt::Key_Space);
        Key(verified, Qt::Key_Tab);
    }
}

// Save, Transmit and, for a deal the host left pending, the lien verified, Save and Transmit again; true when
// the host completed the deal.
bool SaveAndTransmit(QWidget* entry, const std::function<QString()>& status)
{
    entry->findChild<QAction*>(QStringLiteral("MaintSave"))->trigger();
    WaitFor([&] { return status() == QLatin1String("N"); }, 10000);
    entry->findChild<QAction*>(QStringLiteral("MaintTransmit"))->trigger();
    WaitFor([&] { return status() == QLatin1String("P") || status() == QLatin1String("T"); }, 20000);
    if (status() == QLatin1String("P")) {
        VerifyLien(entry);
        entry->findChild<QAction*>(QStringLiteral("MaintSave"))->trigger();
        WaitFor([&] { return status() == QLatin1String("R"); }, 10000);
        entry->findChild<QAction*>(QStringLiteral("MaintTransmit"))->trigger();
    }
    return WaitFor([&] { return status() == QLatin1String("T"); }, 20000);
}

void BM_DealSaveToPrintedCertificate(benchmark::State& state)
{
    DealDesk desk(*g_ws, *g_main);
    int control = 30000001;
    int printedRuns = 0, acceptedRuns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString number = QString::number(control++);
        QWidget* entry = desk.NewDeal(number);
        if (entry == nullptr) {
            state.SkipWithError("the entry screen did not open");
            break;
        }
        DealDesk::TypeDeal(entry);
        const qsizetype printed = g_ws->Prints().size();
        const auto status = [&] { return desk.Row(number).value(QStringLiteral("TransactionStatus")).toString(); };
        state.ResumeTiming();

        // The screen's own Save and Transmit (their tool buttons), the host's dialogs, then the printout.
        const bool accepted = SaveAndTransmit(entry, status);
        const bool ok = accepted && WaitFor([&] { return g_ws->Prints().size() > printed; }, 5000);

        state.PauseTiming();
        printedRuns += ok ? 1 : 0;
        acceptedRuns += accepted ? 1 : 0;
        g_main->MdiArea()->closeAllSubWindows();
        QTest::qWait(100);
        state.ResumeTiming();
    }
    // Runs the host completed and runs whose certificate reached the printer (a run without one waited 5 s more
    // for it).
    state.counters["printed"] = benchmark::Counter(printedRuns);
    state.counters["accepted"] = benchmark::Counter(acceptedRuns);
}
BENCHMARK(BM_DealSaveToPrintedCertificate)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TKyxApplication app(argc, argv);
    RegisterWidgetDialogs();
    benchmark::Initialize(&argc, argv);
    Workstation ws;
    g_ws = &ws;
    ws.Modals().Expect(QStringLiteral("dlgInvConfirm"), {}, Press(QStringLiteral("Accept")), -1);
    ws.Modals().Expect({}, QStringLiteral("?"), Press(QStringLiteral("Yes")), -1);
    ws.Modals().Expect({}, {}, Press(QStringLiteral("OK")), -1);
    ws.Run([](TfrmParent& main) {
        g_main = &main;
        benchmark::RunSpecifiedBenchmarks();
    });
    benchmark::Shutdown();
    return 0;
}
