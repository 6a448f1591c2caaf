// The estimate's document export: name, save dialog, the writer off the UI thread,
// the file, then the share sheet.

#include "bloc/estimate/estimate_bloc.h"

#include "core/documents/document_export.h"
#include "core/documents/document_share_texts.h"
#include "core/helpers/currency_words_helper.h"
#include "core/helpers/document_file_name.h"
#include "core/helpers/generators/estimate/excel_generator.h"
#include "core/helpers/generators/estimate/pdf_generator.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/project_address_helper.h"
#include "core/services/clock.h"
#include "core/services/interface_texts.h"
#include "core/services/share_sheet.h"
#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_work_material_repository.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "ground/photo_file.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"

#include <QDate>

#include <stdexcept>

namespace {

const QString kEstimateExportTag = QStringLiteral("EstimateBloc");
const QString kExecutorSuffix = QStringLiteral("_исполнитель");

// An absent field becomes an empty string, so the address helper is called the same way for
// complete and partial addresses.
QString text(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

// The message goes into the exception as UTF-8, which is how the event handler decodes what()
// again, so non-Latin text survives the round trip.
std::runtime_error estimateExportFailure(const QString& message)
{
    return std::runtime_error(message.toStdString());
}

} // namespace

// Turns one export request into states. An unknown format ends the run without any state;
// otherwise the outcome is a cancelled, a generated or an error state, and a generated one may be
// followed by a share failure.
QCoro::Task<> EstimateBloc::on(EstimateGenerateEvent e)
{
    const bool pdf = e.format == QLatin1String("pdf");
    if (!pdf && e.format != QLatin1String("excel"))
        co_return;
    QString error;
    try {
        std::optional<QString> file;
        if (pdf)
            file = co_await generatePdf(e);
        else
            file = co_await generateExcel(e);
        // An empty optional means that no document was written because no path was chosen.
        // Failures take the other route and arrive as exceptions.
        if (!file) {
            emitState(EstimateGenerationCancelledState {});
            co_return;
        }
        emitState(EstimateGeneratedState {*file});
        // The file is saved whatever happens next: a failed hand-on is its own notice.
        QString shareError;
        // The inner try keeps a sharing failure away from the outer handler, which would otherwise
        // report an export error for a document that is already on disk.
        try {
            co_await shareDocument(*file, e.shareOrigin);
        } catch (const std::exception& ex) {
            shareError = QString::fromUtf8(ex.what());
        }
        if (!shareError.isEmpty()) {
            devLog(kEstimateExportTag, QStringLiteral("%1 saved, not shared: %2").arg(*file, shareError));
            emitState(EstimateShareFailedState {*file, shareError});
        }
    } catch (const std::exception& ex) {
        error = QString::fromUtf8(ex.what());
    }
    if (!error.isEmpty()) {
        devLog(kEstimateExportTag, QStringLiteral("EstimateGenerateEvent(%1) failed: %2").arg(e.format, error));
        emitState(EstimateErrorState {error});
    }
}

// Only forwards to the common path. The options are moved into a by-value parameter, so the
// coroutine owns them across its suspensions.
QCoro::Task<std::optional<QString>> EstimateBloc::generatePdf(EstimateGenerateEvent options)
{
    return generateDocument(std::move(options), true);
}

QCoro::Task<std::optional<QString>> EstimateBloc::generateExcel(EstimateGenerateEvent options)
{
    return generateDocument(std::move(options), false);
}

// Common path of both formats. It returns the written file, or nothing when no path was chosen,
// and throws for everything that prevents the export. The path is asked for before the database is
// read and the writer is built, so a cancelled dialog costs little.
QCoro::Task<std::optional<QString>> EstimateBloc::generateDocument(EstimateGenerateEvent options, bool pdf)
{
    // All five held parts are dereferenced below, so each must be present. The sections are not
    // among them because they are read from storage further down.
    if (!m_project || !m_rooms || !m_steps || !m_works || !m_materials)
        throw estimateExportFailure(QStringLiteral("The estimate is not loaded yet"));
    if (!m_export.saveDialog || !m_export.preferences || !m_export.clock)
        throw estimateExportFailure(QStringLiteral("Saving documents is not available"));
    // Copies: the writers overwrite room and stage sums, which must not reach the
    // held estimate or the screens.
    const ProjectEntity project = *m_project;
    const QList<RoomEntity> rooms = *m_rooms;
    const QList<SettingStepEntity> steps = *m_steps;
    const QList<WorkEntity> works = *m_works;
    const QList<MaterialEntity> materials = *m_materials;
    // Becomes null if the bloc is destroyed while the save dialog is open. It is tested after the
    // dialog, before provider() is called on this object.
    QPointer<EstimateBloc> self(this);

    const QString folder = m_export.documentsFolder.isEmpty() ? PhotoFile::documentsFolder() : m_export.documentsFolder;
    // Local shared pointers keep these two services alive across the suspensions below.
    std::shared_ptr<PreferenceStorage> preferences = m_export.preferences;
    std::shared_ptr<SaveDialog> saveDialog = m_export.saveDialog;
    DocumentInputs inputs;
    inputs.settings = co_await preferences->getSettings();
    // The document language comes from the settings and drives the file name, the address parts
    // and the writer's inputs alike.
    inputs.languageCode = CurrencyWordsHelper::resolveDocumentLangCode(inputs.settings.language);
    inputs.documentsFolder = folder;
    // Fixed before the dialog opens, so time spent choosing a path does not move the document's
    // date.
    inputs.today = m_export.clock->now().date();
    const std::shared_ptr<AppLocalizations> l10n = loadAppLocalizations(inputs.languageCode);

    QStringList parts {l10n->estimate()};
    parts << ProjectAddressHelper::getParts(
        text(project.street), text(project.house), text(project.housing), text(project.flat), inputs.languageCode);
    // Only a workbook's name gets the suffix; a PDF made with isExec is named like one made
    // without it.
    if (!pdf && options.isExec)
        parts << kExecutorSuffix;
    DocumentExportRequest request;
    request.name = DocumentFileName::fromParts(parts);
    request.format = pdf ? DocumentFormat::Pdf : DocumentFormat::Xlsx;
    // The dialog speaks the interface language, which may differ from the document language used
    // for the name.
    request.dialogTitle = interfaceTexts()->act_save_title();
    std::optional<QString> path = co_await DocumentExport::choosePath(*saveDialog, request);
    if (!path || !self)
        co_return std::nullopt;

    DatabaseProvider& db = provider();
    SettingApplicabilityRepository sectionStore(db);
    SettingWorkMaterialRepository normStore(db);
    QList<SettingApplicabilityEntity> sections = co_await sectionStore.getAllSettingApplicabilities();
    QList<SettingWorkMaterialEntity> norms;
    // The norms are read only for a staged estimate with split materials that is not the
    // executor's. With isExec set, for example, the generator receives an empty list even if the
    // other three options are on.
    if (options.isStep && options.withMaterials && options.splitMaterials && !options.isExec)
        norms = co_await normStore.getAllSettingWorkMaterials();
    inputs.user = co_await preferences->getUser();
    if (!inputs.user)
        throw estimateExportFailure(QStringLiteral("No signed-in user: sign in to export the estimate"));

    // Everything from the event except format and shareOrigin is carried over; those two matter
    // only outside the generator.
    EstimateGenerator::Options generatorOptions;
    generatorOptions.taxPercent = options.taxPercent;
    generatorOptions.withMaterials = options.withMaterials;
    generatorOptions.splitMaterials = options.splitMaterials;
    generatorOptions.isExec = options.isExec;
    generatorOptions.isStep = options.isStep;
    generatorOptions.includeTax = options.includeTax;
    generatorOptions.taxIncludedInPrice = options.taxIncludedInPrice;
    EstimateGenerator base(project, rooms, steps, works, materials, generatorOptions, QDir(folder), sections, norms);

    // Shared state the worker reads is made here, on the UI thread: the fonts and the
    // number formats.
    NumberHelper::formatter();
    std::shared_ptr<DocumentWriter> writer;
    if (pdf) {
        // Must come before the inputs are moved into the writer on the next line.
        inputs.fontFamilies = Pdf::Fonts::ensureLoaded();
        writer = std::make_shared<estimate::PdfGenerator>(std::move(base), std::move(inputs));
    } else {
        writer = std::make_shared<estimate::ExcelGenerator>(std::move(base), std::move(inputs));
    }
    // The path reported by the writing step, not the requested one, is what the states and the
    // share sheet receive.
    QString written = co_await DocumentExport::writeDocument(writer, *path);
    co_return written;
}

// Needs a held project, which generateDocument has checked by then. The subject and message are
// built from the held project, not from the copy used for the document.
QCoro::Task<> EstimateBloc::shareDocument(QString file, QRect origin)
{
    co_await DocumentExport::shareWritten(m_export.shareSheet, file, DocumentShareTexts::subject(*m_project),
        DocumentShareTexts::message(*m_project), origin);
}
