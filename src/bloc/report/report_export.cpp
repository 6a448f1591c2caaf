// The act's document export: name, save dialog, the writer off the UI thread, the
// file, then the share sheet.

#include "bloc/report/report_bloc.h"

#include "core/documents/document_export.h"
#include "core/documents/document_share_texts.h"
#include "core/helpers/currency_words_helper.h"
#include "core/helpers/generators/report/excel_generator.h"
#include "core/helpers/generators/report/pdf_generator.h"
#include "core/helpers/number_helper.h"
#include "core/services/clock.h"
#include "core/services/interface_texts.h"
#include "core/services/share_sheet.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "ground/photo_file.h"
#include "l10n/app_localizations.h"

#include <QPointer>

#include <stdexcept>

namespace {

const QString kReportExportTag = QStringLiteral("ReportBloc");
// Sent as the message of the failed state when no file came back, together with cancelled = true.
const QString kReportExportCancelled = QStringLiteral("Операция отменена пользователем");

std::runtime_error reportExportError(const QString& message)
{
    return std::runtime_error(message.toStdString());
}

} // namespace

// Turns the outcome of the export into one state: sent, failed or cancelled. An unknown type is
// dropped without any state.
QCoro::Task<> ReportBloc::on(ReportSendEvent e)
{
    const bool pdf = e.type == QLatin1String("pdf");
    if (!pdf && e.type != QLatin1String("excel"))
        co_return;
    // The holder may be destroyed while the dialog is open or the file is written. The pointer
    // then becomes null, and no member may be touched after that.
    QPointer<ReportBloc> self(this);
    std::optional<QString> file;
    QString error;
    try {
        if (pdf)
            file = co_await generatePdf(e.includeTax, e.taxIncludedInPrice, e.taxPercent);
        else
            file = co_await generateExcel(e.includeTax, e.taxIncludedInPrice, e.taxPercent);
    } catch (const std::exception& ex) {
        error = QString::fromUtf8(ex.what());
    }
    if (!self)
        co_return;
    // Tested with isNull, so that an exception without text is still a failure and is not taken
    // for a cancel.
    if (!error.isNull()) {
        devLog(kReportExportTag, QStringLiteral("ReportSendEvent(%1) failed: %2").arg(e.type, error));
        emitState(ReportExportFailedState {e.type, error, false});
        co_return;
    }
    if (!file) {
        emitState(ReportExportFailedState {e.type, kReportExportCancelled, true});
        co_return;
    }
    // Announced before sharing starts, so the saved file is known even if the share sheet fails.
    emitState(ReportSentState {*file, e.type});
    // The file stays saved whatever happens next: a failed hand-on is its own notice.
    QString shareError;
    try {
        co_await DocumentExport::shareWritten(m_export.shareSheet, *file, DocumentShareTexts::subject(*m_project),
            DocumentShareTexts::message(*m_project), e.shareOrigin);
    } catch (const std::exception& ex) {
        shareError = QString::fromUtf8(ex.what());
    }
    // Reported as a general error, not as a failed export, because the file exists; the message
    // names both the file and the reason.
    if (!shareError.isEmpty() && self) {
        devLog(kReportExportTag, QStringLiteral("%1 saved, not shared: %2").arg(*file, shareError));
        emitState(ReportErrorState {interfaceTexts()->document_saved_not_shared(*file, shareError)});
    }
}

// Both named variants differ only in the flag they pass on, which selects the file format and the
// writer.
QCoro::Task<std::optional<QString>> ReportBloc::generatePdf(bool includeTax, bool taxIncludedInPrice, double taxPercent)
{
    return generateDocument(true, includeTax, taxIncludedInPrice, taxPercent);
}

QCoro::Task<std::optional<QString>> ReportBloc::generateExcel(
    bool includeTax, bool taxIncludedInPrice, double taxPercent)
{
    return generateDocument(false, includeTax, taxIncludedInPrice, taxPercent);
}

// Asks for the path first, then collects settings and builds the writer, so a cancelled dialog
// costs no document work. An empty result means the user cancelled or the holder is gone; failures
// are thrown.
QCoro::Task<std::optional<QString>> ReportBloc::generateDocument(
    bool pdf, bool includeTax, bool taxIncludedInPrice, double taxPercent)
{
    if (!m_project || !m_report)
        throw reportExportError(interfaceTexts()->act_none_open());
    // The share sheet is not required here, since the file can be written without it.
    if (!m_export.saveDialog || !m_export.preferences)
        throw reportExportError(interfaceTexts()->document_saving_unavailable());
    // Copies: the writer sorts its works, which must not reach the held act.
    const ProjectEntity project = *m_project;
    const ReportEntity report = *m_report;
    const QList<RoomEntity> rooms = m_rooms;
    const QList<WorkEntity> works = m_works;
    const QList<SettingApplicabilityEntity> sections = m_applicabilities;
    const bool isExec = m_isExec;
    // Own references keep both services alive while this coroutine waits, even if the holder goes
    // away.
    std::shared_ptr<PreferenceStorage> preferences = m_export.preferences;
    std::shared_ptr<SaveDialog> saveDialog = m_export.saveDialog;
    QPointer<ReportBloc> self(this);

    DocumentExportRequest request;
    // Act number 7 gives "Акт-7" followed by the labelled address part of the project.
    request.name
        = QStringLiteral("Акт-") + QString::number(report.number) + DocumentShareTexts::labelledAddressPart(project);
    request.format = pdf ? DocumentFormat::Pdf : DocumentFormat::Xlsx;
    request.dialogTitle = interfaceTexts()->act_save_title();
    std::optional<QString> path = co_await DocumentExport::choosePath(*saveDialog, request);
    if (!path || !self)
        co_return std::nullopt;

    DocumentInputs inputs;
    inputs.settings = co_await preferences->getSettings();
    inputs.city = co_await preferences->getCity();
    // The document's language is derived from the language in the stored settings.
    inputs.languageCode = CurrencyWordsHelper::resolveDocumentLangCode(inputs.settings.language);
    inputs.documentsFolder
        = m_export.documentsFolder.isEmpty() ? PhotoFile::documentsFolder() : m_export.documentsFolder;
    // The date comes from the given clock, so a fixed clock yields a fixed document date.
    inputs.today = m_export.clock->now().date();

    report::ReportGenerator::Options options;
    options.isExec = isExec;
    options.taxPercent = taxPercent;
    options.includeTax = includeTax;
    options.taxIncludedInPrice = taxIncludedInPrice;
    // Shared state the worker reads is made here, on the UI thread: the fonts and the
    // number formats.
    NumberHelper::formatter();
    std::shared_ptr<DocumentWriter> writer;
    if (pdf) {
        // Font families are needed by the PDF writer only, and must be in the inputs before the
        // writer is built from them.
        inputs.fontFamilies = Pdf::Fonts::ensureLoaded();
        writer = std::make_shared<report::PdfGenerator>(project, rooms, works, report, sections, options, inputs);
    } else {
        writer = std::make_shared<report::ExcelGenerator>(project, rooms, works, report, sections, options, inputs);
    }
    // The writer is passed as a shared pointer, so it can outlive this scope for as long as the
    // writing holds it.
    co_return co_await DocumentExport::writeDocument(writer, *path);
}
