// links: admin_gui admin Lib platform_db Qt6::Widgets
// The calendar's month view holding 2,000 appointments of one clerk (about 65 a day): loading the month from the
// Appointment table of the shipped dictionary and drawing the view, what the clerk waits for on the Month page.
// The goal: a month drawn in under 100 ms.
#include "Lib/dictionary/DDCsv.h"
#include "Lib/dictionary/DDDictionary.h"
#include "admin/calendar/PimSchedule.h"
#include "admin/gui/CalendarViews.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"

#include "support/FieldCsvDictionary.h"
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace
{

// Spread over the 30 days of June: 2,000 is 66 * 30 + 20, so the first 20 days get 67 appointments
// and the other 10 get 66.
constexpr int kAppointments = 2000;
const QDate kMonth(2031, 6, 1);

// The order of the members matters: they are destroyed from last to first, so the model goes
// before the store it was built on, the store before the session, and the folder is removed last.
struct CalendarData {
    QTemporaryDir dir;
    std::unique_ptr<kyx::db::Session> session;
    std::unique_ptr<pim::TPimStore> store;
    std::unique_ptr<pim::TScheduleModel> model;

    CalendarData()
    {
        session = std::make_unique<kyx::db::Session>();
        session->OpenDatabase(kyx::db::Session::dbData, dir.path());
        // The path starts from the executable's folder, so the working directory does not matter,
        // but an application object must exist before this constructor runs.
        const TDDCsvFile csv = DDReadCsvFile(QCoreApplication::applicationDirPath() + "/../bin/ddFields.csv");
        const TDDDictionary dictionary = kyxtest::dictionaryFromFieldCsv(csv);
        for (const QString& table : {QStringLiteral("Appointment"), QStringLiteral("ApptDismissed")}) {
            const TDDTableLayout layout = dictionary.Layout(table, QString());
            kyx::db::CreateTable(*session, kyx::db::Session::dbData, table + ".db", layout.Fields, layout.Indexes);
        }
        store = std::make_unique<pim::TPimStore>(session.get());
        model = std::make_unique<pim::TScheduleModel>(*store);
        model->SetUser("ANN");
        kyx::db::Transaction tx(*session, QStringLiteral("bench"));
        for (int i = 0; i < kAppointments; ++i) {
            // Start times run from 07:00 to 18:45 and repeat every 360 appointments: numbers 0 and
            // 360 both fall on June 1 at 07:00, while 359 falls on June 30 at 18:45. A day
            // therefore holds appointments at equal times.
            const QDateTime start(kMonth.addDays(i % 30), QTime(7 + (i / 30) % 12, (i % 4) * 15));
            model->CreateAppt(QString("APPOINTMENT %1 WITH A DEALER").arg(i), start, start.addSecs(1800), 15,
                              i % 3 == 0, true);
        }
        tx.Commit();
    }
};

// Built at the first call and shared by both benchmarks. They call it ahead of their timing loops,
// so filling the tables is not measured.
CalendarData& Data()
{
    static CalendarData data;
    return data;
}

void BM_MonthViewDraw(benchmark::State& state)
{
    CalendarData& data = Data();
    TGlanceView view(TGlanceView::Span::Month);
    view.resize(1000, 700);
    view.SetDate(kMonth);
    // Read once before the loop, which leaves only handing over the list and painting in the
    // measured time. The range comes from the view's grid, so it is asked after SetDate.
    const QList<pim::TAppt> appts = data.model->Appointments(view.GridFirst(), view.GridLast());
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.SetAppointments(appts);
        view.render(&image);
    }
    state.counters["appointments"] = double(appts.size());
}
BENCHMARK(BM_MonthViewDraw)->Unit(benchmark::kMillisecond);

void BM_MonthLoadAndDraw(benchmark::State& state)
{
    CalendarData& data = Data();
    TGlanceView view(TGlanceView::Span::Month);
    view.resize(1000, 700);
    view.SetDate(kMonth);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A fresh schedule each time: every row is read from the table.
        pim::TScheduleModel model(*data.store);
        // The new model has no user yet; this has to be the user the appointments were created
        // under.
        model.SetUser("ANN");
        model.LoadRange(view.GridFirst(), view.GridLast());
        view.SetAppointments(model.Appointments(view.GridFirst(), view.GridLast()));
        view.render(&image);
    }
}
BENCHMARK(BM_MonthLoadAndDraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so the variable is
    // set before that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
