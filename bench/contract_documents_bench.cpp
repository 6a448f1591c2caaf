// The five contract documents, from the generate request to the written PDF file
// (target: under 60 ms each): the contract with a private person with and without a
// prepayment, with a legal entity, the term agreement and the termination agreement.
#include "bench_fixtures.h"
#include "bloc/contract/contract_bloc.h"
#include "core/helpers/pdf/pdf_flow.h"
#include "core/services/clock.h"

#include <QFile>

namespace {

// The database needs no rows, because the project is handed straight to the bloc and the
// contractor's details come from the preferences.
void noRows(Connection&) { }

// One project serves all five documents, so their times differ by the document and not by the
// data. The contract's number, date and term are held as text.
ProjectEntity contractProject()
{
    ProjectEntity p;
    p.id = 1;
    p.title = QStringLiteral("Квартира");
    p.street = QStringLiteral("Ленина");
    p.house = QStringLiteral("5");
    p.flat = QStringLiteral("12");
    p.clientName = QStringLiteral("Петров Иван Сергеевич");
    p.clientPhone = QStringLiteral("+7 900 000-00-00");
    p.passportSeries = QStringLiteral("4510");
    p.passportNumber = QStringLiteral("123456");
    p.contractNum = QStringLiteral("15");
    p.contractDate = QStringLiteral("01.02.2024");
    p.contractTerm = QStringLiteral("30");
    return p;
}

// Prepares the settings, the bloc and the event untimed, has timeEvent measure the event, then
// checks what was written. The kind and the prepayment flag are separate inputs, so a caller has
// to pass a matching pair.
void timeContract(benchmark::State& state, const QString& kind, bool withPrepayment)
{
    BenchDatabase db(noRows);
    Pdf::Fonts::setFolder(QStringLiteral(TARVIK_FONTS_DIR));
    ExportSeams seams(db, QStringLiteral("contract.pdf"));
    SettingsEntity settings;
    settings.title = QStringLiteral("ИП Сидоров Пётр Андреевич");
    settings.city = QStringLiteral("Москва");
    settings.inn = QStringLiteral("770100000001");
    // Awaited before the bloc exists, so the contractor's details are stored by the time a
    // document is generated.
    TestAwait::await(seams.preferences->setSettings(settings));
    // The clock stands at 5 March 2025, 10:00, so a run does not depend on the day it is made.
    ContractBloc::ExportServices services {seams.preferences, seams.dialog, seams.share,
        std::make_shared<FixedClock>(QDateTime(QDate(2025, 3, 5), QTime(10, 0)))};
    auto bloc = makeStateHolder<ContractBloc>(std::move(services));
    bloc->project = contractProject();
    ContractGenerateEvent event;
    event.fields.contractType = kind;
    event.fields.withPrepayment = withPrepayment;
    event.fields.workingDays = QStringLiteral("45");
    event.fields.extensionDays = QStringLiteral("10");
    timeEvent(state, *bloc, event);
    // Checked once, after the timing. A missing file has size 0, so it fails the 1,000-byte
    // minimum just as a stub would.
    if (!std::holds_alternative<ContractGeneratedState>(bloc->state()) || QFile(seams.dialog->path).size() < 1000)
        state.SkipWithError("the contract was not written");
    db.close(bloc);
}

void BM_ContractIndividual(benchmark::State& state)
{
    timeContract(state, QStringLiteral("individual"), false);
}
BENCHMARK(BM_ContractIndividual)->Apply(inMillisecondsOverFiveRuns);

// The one benchmark that sets the prepayment flag, together with its own kind.
void BM_ContractPrepayment(benchmark::State& state)
{
    timeContract(state, QStringLiteral("prepayment"), true);
}
BENCHMARK(BM_ContractPrepayment)->Apply(inMillisecondsOverFiveRuns);

void BM_ContractLegal(benchmark::State& state)
{
    timeContract(state, QStringLiteral("legal"), false);
}
BENCHMARK(BM_ContractLegal)->Apply(inMillisecondsOverFiveRuns);

void BM_ContractAmendment(benchmark::State& state)
{
    timeContract(state, QStringLiteral("amendment_term"), false);
}
BENCHMARK(BM_ContractAmendment)->Apply(inMillisecondsOverFiveRuns);

void BM_ContractTermination(benchmark::State& state)
{
    timeContract(state, QStringLiteral("termination"), false);
}
BENCHMARK(BM_ContractTermination)->Apply(inMillisecondsOverFiveRuns);

} // namespace

TARVIK_BENCHMARK_MAIN()
