// The file exchange of the works catalogue: JSON and workbook export and import.
#include "bloc/setting_work/setting_work_bloc.h"

#include "constants/constants_localized.h"
#include "core/exchange/works_import_planner.h"
#include "core/exchange/works_json_file.h"
#include "core/exchange/works_xlsx_file.h"
#include "core/helpers/file_save_helper.h"
#include "core/services/interface_texts.h"
#include "core/services/open_file_dialog.h"
#include "core/services/save_dialog.h"
#include "core/services/share_sheet.h"
#include "data/repository/setting_applicability_repository.h"
#include "ground/date_time_value.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace {

const QString kImportTag = QStringLiteral("SettingWorkImport");
const QString kOpenTitle = QStringLiteral("Please select a file to import:");

// "works_2026-3-5_9_7" for the local time now.
QString proposedName(const QString& suffix)
{
    // The parts are not zero-padded, so 09:07 gives "9_7" and names do not sort by time. The name
    // is exact to the minute: two exports within one minute propose the same name.
    const QDateTime now = DateTimeValue::now().toQDateTime().toLocalTime();
    return QStringLiteral("works_%1-%2-%3_%4_%5.%6")
        .arg(now.date().year())
        .arg(now.date().month())
        .arg(now.date().day())
        .arg(now.time().hour())
        .arg(now.time().minute())
        .arg(suffix);
}

// "Выгрузка работ за 2026-03-05 09:07:02.123", microseconds appended when not zero.
QString shareSubject()
{
    const DateTimeValue value = DateTimeValue::now();
    const QDateTime now = value.toQDateTime().toLocalTime();
    QString text = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // The text already ends in milliseconds, so this takes the last three digits of the
    // microsecond count: 1234567 gives 567. Adding 1000 and taking the remainder again keeps it
    // from going negative for times before the epoch: -1 becomes 999.
    const qint64 micros = ((value.microsSinceEpoch % 1000) + 1000) % 1000;
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return QStringLiteral("Выгрузка работ за ") + text;
}

// Writes through a temporary file that replaces the target on commit. If opening, writing or
// committing fails, the file that stood at the path keeps its old content, and the caller gets an
// exception with the path in it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("the file cannot be written: " + path.toStdString());
}

// What reading the file and planning the import leave for the writes.
struct ImportReading {
    // Empty when reading or planning threw; error then holds the text to show. The caller tests
    // the plan, not the error.
    std::optional<WorksImportPlan> plan;
    QList<SettingApplicabilityEntity> sectionsBefore;
    std::optional<WorksImportPlanner::SectionsOverwritten> sectionsOverwritten;
    QString error;
};

// All the worker needs, handed over by value or as a shared constant, so the job touches no member
// of the bloc while it runs. The two unit lists are filled for a workbook and stay empty for JSON.
struct ImportInput {
    QByteArray bytes;
    bool json = true;
    WorksImportMode mode = WorksImportMode::Insert;
    WorksCatalogueSnapshot snapshot;
    QStringList workUnits;
    QStringList materialUnits;
    std::shared_ptr<const AppLocalizations> texts;
};

// The planner's busy texts, from the worker to the holder's thread in order. The
// holder takes what is still queued when the reading ends (the future may resume it
// before the posted hand-overs run), so no busy text comes after the import's end.
class BusyRelay : public std::enable_shared_from_this<BusyRelay> {
public:
    explicit BusyRelay(std::function<void(const QString&)> show)
        : m_show(std::move(show))
    {
    }
    // On the worker.
    void post(const QString& text)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_pending << text;
        }
        // The queued call holds the relay by a shared pointer, so the relay outlives the import if
        // the call runs late. The lock is released before this point, so drain cannot wait on a
        // post that is still queueing.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [relay = shared_from_this()] { relay->drain(); }, Qt::QueuedConnection);
    }
    // On the holder's thread.
    void drain()
    {
        QStringList texts;
        {
            QMutexLocker lock(&m_mutex);
            // The list is taken under the lock and shown outside it, so showing a text does not
            // hold up the worker. A later drain finds the list empty, which is why draining twice
            // shows no text twice.
            texts.swap(m_pending);
        }
        for (const QString& text : texts)
            m_show(text);
    }

private:
    std::function<void(const QString&)> m_show;
    QMutex m_mutex;
    QStringList m_pending;
};

// Reads the file and plans the import on a worker thread: a large workbook takes
// seconds. A plain function, so the job is not a temporary inside a co_await expression.
QFuture<ImportReading> startReading(ImportInput input, std::shared_ptr<BusyRelay> busy)
{
    // Mutable so that the snapshot can be moved into the planner instead of copied; a captured
    // value is constant in a plain lambda.
    return QtConcurrent::run([input = std::move(input), busy = std::move(busy)]() mutable {
        ImportReading out;
        try {
            WorksImportPlanner planner(
                std::move(input.snapshot), input.mode, [&](const QString& text) { busy->post(text); },
                [](const QString& line) { devLog(kImportTag, line); }, input.texts);
            QList<SettingWorkModel> parsed = input.json
                ? WorksJsonFile::read(input.bytes, planner)
                : WorksXlsxFile::read(input.bytes, planner, input.workUnits, input.materialUnits);
            // The order matters: reading feeds the planner, plan() works on what was read, and the
            // two lines below ask that same planner. The sections come from the planner's snapshot
            // because the one in the input was moved into it.
            out.plan = planner.plan(std::move(parsed));
            out.sectionsBefore = planner.snapshot().sections;
            out.sectionsOverwritten = planner.sectionsOverwritten();
        } catch (const std::exception& e) {
            // Exceptions end here as text, so the future finishes with a result and runImport can
            // raise the error on its own side.
            out.error = QString::fromUtf8(e.what());
        } catch (...) {
            out.error = QStringLiteral("the file could not be read");
        }
        return out;
    });
}

} // namespace

// An import plans against a snapshot of the catalogue and writes afterwards, so two imports must
// not overlap: the second would plan against data the first is changing. Both import events are
// marked Sequential for that; the rest, exports included, may run side by side.
EventMode SettingWorkBloc::eventMode(const SettingWorkEvent& event) const
{
    if (std::holds_alternative<SettingWorkImportWorksEvent>(event)
        || std::holds_alternative<SettingWorkImportExcelWorksEvent>(event))
        return EventMode::Sequential;
    return EventMode::Concurrent;
}

QCoro::Task<QList<SettingWorkModel>> SettingWorkBloc::getAllSettingWorksModels()
{
    QList<SettingWorkModel> works = co_await m_exchange.readWorks();
    co_return works;
}

QCoro::Task<> SettingWorkBloc::on(SettingWorkExportWorksEvent event)
{
    // Not a coroutine: it hands on the task of exportWorks. The arguments go there by value, so
    // nothing refers to the event once this function has returned.
    return exportWorks(ExchangeFormat::Json, event.origin);
}

QCoro::Task<> SettingWorkBloc::on(SettingWorkExportExcelWorksEvent event)
{
    return exportWorks(ExchangeFormat::Excel, event.origin);
}

QCoro::Task<> SettingWorkBloc::on(SettingWorkImportWorksEvent event)
{
    return importWorks(ExchangeFormat::Json, std::move(event.mode));
}

QCoro::Task<> SettingWorkBloc::on(SettingWorkImportExcelWorksEvent event)
{
    return importWorks(ExchangeFormat::Excel, std::move(event.mode));
}

// Asks for the path before it reads the catalogue, so a cancelled dialog costs no reading. Errors
// on the way, a missing dialog included, are reported through emitError as "export".
QCoro::Task<> SettingWorkBloc::exportWorks(ExchangeFormat format, QRect origin)
{
    try {
        if (!m_seams.saveDialog || !m_seams.shareSheet)
            throw std::runtime_error("no save dialog or share sheet");
        const bool json = format == ExchangeFormat::Json;
        const QString suggested = proposedName(json ? QString::fromUtf8("json") : QString::fromUtf8("xlsx"));
        const std::optional<QString> path
            = co_await pickSavePath(*m_seams.saveDialog, interfaceTexts()->act_save_title(), suggested);
        // No path means the dialog was left without a choice: the export ends with no state and no
        // error.
        if (!path)
            co_return;
        QByteArray bytes;
        if (json) {
            const QList<SettingApplicabilityEntity> sections
                = co_await m_applicabilityRepository->getAllSettingApplicabilities();
            const QList<SettingWorkModel> works = co_await getAllSettingWorksModels();
            bytes = WorksJsonFile::write(sections, works);
        } else {
            const WorksCatalogueSnapshot snapshot = co_await m_exchange.readCatalogue();
            // The unit names come from the system's localization, not from the interface texts.
            // The workbook import takes its unit lists from the same source, so both sides use the
            // same names.
            const auto units = loadSystemAppLocalizations();
            bytes = WorksXlsxFile::write(m_applicabilities, snapshot.works, snapshot.steps, getMeasurementWork(*units),
                getMeasurementMaterialByL10n(*units));
        }
        // The file has to be complete before it is shared; a failed write throws and the share
        // sheet does not open.
        writeFile(*path, bytes);
        const QString subject = shareSubject();
        const QStringList paths(*path);
        co_await m_seams.shareSheet->shareFiles(paths, subject, subject, origin);
    } catch (const std::exception& e) {
        emitError(QString::fromUtf8("export"), e);
    }
}

// Picks the file, reads it, plans on the worker and applies the plan. Failures leave as exceptions
// for importWorks to show. The mode is checked before the dialog opens, so an unknown one does not
// cost the user a choice of file.
QCoro::Task<WorksImportOutcome> SettingWorkBloc::runImport(ExchangeFormat format, QString mode)
{
    const bool json = format == ExchangeFormat::Json;
    const std::shared_ptr<const AppLocalizations> texts = interfaceTexts();
    const std::optional<WorksImportMode> importMode = worksImportModeFromText(mode);
    if (!importMode)
        throw WorksImportError(texts->works_exchange_unknown_mode(mode).toStdString());
    if (!m_seams.openFileDialog)
        throw std::runtime_error("no open-file dialog");
    const QStringList suffixes(json ? QString::fromUtf8("json") : QString::fromUtf8("xlsx"));
    const std::optional<QString> path = co_await m_seams.openFileDialog->chooseOpenPath(kOpenTitle, suffixes);
    if (!path || path->isEmpty()) {
        devLog(kImportTag, QString::fromUtf8("File picking cancelled by user"));
        // Cancelling is not an error: a default outcome goes back, so importWorks emits its done
        // state and no error state.
        const WorksImportOutcome nothing;
        co_return nothing;
    }
    devLog(
        kImportTag, QString::fromUtf8("Selected file: path=%1, sizeBytes=%2").arg(*path).arg(QFileInfo(*path).size()));
    emitState(SettingWorkBusyAlert {texts->works_exchange_busy_reading_file()});
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorksImportError(texts->works_exchange_file_not_opened().toStdString());
    const QByteArray bytes = file.readAll();
    file.close();

    ImportInput input;
    input.bytes = bytes;
    input.json = json;
    input.mode = *importMode;
    input.texts = texts;
    input.snapshot = co_await m_exchange.readCatalogue();
    // Counted now, since the input with its snapshot is moved into the worker below and the total
    // is needed at the end.
    const qsizetype storedBefore = input.snapshot.works.size();
    if (!json) {
        const auto units = loadSystemAppLocalizations();
        input.workUnits = getMeasurementWork(*units);
        input.materialUnits = getMeasurementMaterialByL10n(*units);
    }
    // The pointer turns null when the bloc is destroyed, so a busy text that is still queued then
    // is dropped instead of reaching a dead object.
    QPointer<SettingWorkBloc> self(this);
    const auto busy = std::make_shared<BusyRelay>([self](const QString& text) {
        if (self)
            self->emitState(SettingWorkBusyAlert {text});
    });
    QFuture<ImportReading> reading = startReading(std::move(input), busy);
    const ImportReading read = co_await reading;
    busy->drain();
    if (!read.plan)
        throw WorksImportError(read.error.toStdString());
    const WorksImportPlan& plan = *read.plan;
    const QList<SettingApplicabilityEntity>& sectionsBefore = read.sectionsBefore;
    // Reached only with a finished plan: a file that cannot be read has thrown above, before the
    // import is applied.
    WorksImportOutcome outcome = co_await m_exchange.applyImport(plan);
    for (const QString& uuid : outcome.deletedSections) {
        QString title;
        // The outcome gives uuids alone, so the title is looked up in the sections held before the
        // import. Without a match the title in the log stays empty.
        for (const SettingApplicabilityEntity& section : sectionsBefore)
            if (section.uuid == uuid)
                title = section.title.value_or(QString());
        devLog(kImportTag, QString::fromUtf8("Applicability deleted: uuid=%1, title=\"%2\"").arg(uuid, title));
    }
    if (read.sectionsOverwritten)
        devLog(kImportTag, WorksImportPlanner::sectionsWrittenLine(*read.sectionsOverwritten, outcome));
    // The counts are brought up to date before the list is loaded again, so the sections shown
    // after the import carry the new numbers.
    co_await m_applicabilityRepository->updateCounts();
    m_applicabilities = co_await m_applicabilityRepository->getAllSettingApplicabilities();
    // With 40 works stored and 5 created the total is 45; if the plan clears the works first it is
    // 5.
    const qsizetype total = (plan.clearWorks ? 0 : storedBefore) + outcome.createdWorks;
    devLog(kImportTag,
        QString::fromUtf8("Completed: totalWorksAfterImport=%1, applicabilities=%2")
            .arg(total)
            .arg(m_applicabilities.size()));
    co_return outcome;
}

// Puts the states around runImport in a fixed order: busy, close, done on success, the sections
// list, then the error if there was one. The list goes out after a failure too, so the screen has
// its content back before the error appears.
QCoro::Task<> SettingWorkBloc::importWorks(ExchangeFormat format, QString mode)
{
    emitState(SettingWorkBusyAlert {interfaceTexts()->works_exchange_busy_loading_works()});
    devLog(kImportTag, QString::fromUtf8("Start: method=") + mode);
    std::optional<WorksImportOutcome> outcome;
    QString failure;
    try {
        outcome = co_await runImport(format, mode);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        devLog(kImportTag, QString::fromUtf8("Stop: ") + failure);
    }
    emitState(SettingWorkBusyAlertClose {});
    // The outcome is set only when runImport returned; the failure text is filled only when it
    // threw. By now runImport has reloaded the sections, except after a cancelled dialog, so their
    // number is that after the import.
    if (outcome)
        emitState(SettingWorkImportDoneState {
            outcome->deletedSections, outcome->createdWorks, int(m_applicabilities.size())});
    emitState(SettingWorkApplicabilitiesInitState {m_applicabilities});
    if (!outcome)
        emitState(SettingWorkErrorState {QString::fromUtf8("import"), failure});
}
