// The rework agreement's export: name, save dialog, the writer off the UI thread,
// the file, then the share sheet.

#include "bloc/rework/rework_bloc.h"

#include "core/documents/document_export.h"
#include "core/documents/document_share_texts.h"
#include "core/helpers/currency_words_helper.h"
#include "core/helpers/generators/rework/rework_pdf_generator.h"
#include "core/helpers/number_helper.h"
#include "core/services/clock.h"
#include "core/services/interface_texts.h"
#include "core/services/share_sheet.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"

#include <QPointer>

#include <stdexcept>

namespace {

const QString kReworkExportTag = QStringLiteral("ReworkBloc");
const QString kReworkExportCancelled = QStringLiteral("Операция отменена пользователем");

// The text goes into the exception as UTF-8 bytes, and exportAndShare() reads it back with
// fromUtf8, so Cyrillic messages survive the trip through what().
std::runtime_error reworkExportFailure(const QString& message)
{
    return std::runtime_error(message.toStdString());
}

} // namespace

// Not a coroutine itself: it hands back the task of exportAndShare(), whose arguments are taken by
// value, so nothing in that task refers to the event after this returns.
QCoro::Task<> ReworkBloc::on(ReworkGeneratePdfEvent e)
{
    // The page's export states the stored deadline and no tax, whatever it is sent.
    return exportAndShare(e.shareOrigin, std::nullopt, false, false, 0.0, true);
}

QCoro::Task<> ReworkBloc::on(ReworkSendEvent e)
{
    // Turns null when the holder is destroyed during a wait; members may be touched after a
    // co_await only once this has been checked.
    QPointer<ReworkBloc> self(this);
    // Stored before the dialog opens, so a cancelled export keeps what was typed.
    if (e.deadline && m_rework) {
        // Only a deadline that is present reaches storage; an event without one leaves the stored
        // deadline alone.
        co_await storeDeadline(*e.deadline);
        if (!self)
            co_return;
    }
    co_await exportAndShare(e.shareOrigin, e.deadline, e.includeTax, e.taxIncludedInPrice, e.taxPercent, false);
}

// Turns the three results of generatePdf() into states: an exception becomes a failure with its
// message, an empty result a cancellation, and a path the success state of the page or the viewer.
// Sharing starts only after that.
QCoro::Task<> ReworkBloc::exportAndShare(QRect shareOrigin, std::optional<QString> deadline, bool includeTax,
    bool taxIncludedInPrice, double taxPercent, bool fromPage)
{
    QPointer<ReworkBloc> self(this);
    std::optional<QString> file;
    QString error;
    try {
        file = co_await generatePdf(deadline, includeTax, taxIncludedInPrice, taxPercent);
    } catch (const std::exception& ex) {
        // Only the text is kept here; emitting has to wait for the check that the holder still
        // exists.
        error = QString::fromUtf8(ex.what());
    }
    if (!self)
        co_return;
    // Tests for null, not for empty, so an exception with an empty message still counts as a
    // failure.
    if (!error.isNull()) {
        devLog(kReworkExportTag, QStringLiteral("The agreement was not written: %1").arg(error));
        emitState(ReworkExportFailedState {error, false, fromPage});
        co_return;
    }
    if (!file) {
        emitState(ReworkExportFailedState {kReworkExportCancelled, true, fromPage});
        co_return;
    }
    // Announced before the share sheet opens, so the screen learns of the saved file without
    // waiting for the user to finish sharing.
    if (fromPage)
        emitState(ReworkGeneratedPdfState {*file});
    else
        emitState(ReworkSentState {*file});
    // The file stays saved whatever happens next: a failed hand-on is its own notice.
    QString shareError;
    try {
        // Other events may run while the dialog is open or the file is being written, so the held
        // project and rework are checked again before they are read.
        if (!m_project || !m_rework)
            throw reworkExportFailure(interfaceTexts()->rework_none_open());
        const QString prefix
            = QStringLiteral("Доработка №") + QString::number(m_rework->number) + QStringLiteral(" - ");
        co_await DocumentExport::shareWritten(m_export.shareSheet, *file,
            DocumentShareTexts::subject(*m_project, prefix), DocumentShareTexts::message(*m_project), shareOrigin);
    } catch (const std::exception& ex) {
        shareError = QString::fromUtf8(ex.what());
    }
    // Sharing is one more wait, so the holder is checked again before the notice is emitted.
    if (!shareError.isEmpty() && self) {
        devLog(kReworkExportTag, QStringLiteral("%1 saved, not shared: %2").arg(*file, shareError));
        emitState(ReworkErrorState {interfaceTexts()->document_saved_not_shared(*file, shareError)});
    }
}

QCoro::Task<std::optional<QString>> ReworkBloc::generatePdf(
    std::optional<QString> deadline, bool includeTax, bool taxIncludedInPrice, double taxPercent)
{
    // Thrown here, before the dialog opens, so the user is never asked for a path that could not
    // be used.
    if (!m_project || !m_rework || !m_detailLoaded)
        throw reworkExportFailure(interfaceTexts()->rework_none_open());
    if (!m_export.saveDialog || !m_export.preferences)
        throw reworkExportFailure(interfaceTexts()->document_saving_unavailable());
    // Copies: the writer sorts its works by section number, which must not reach the
    // page's order.
    const ProjectEntity project = *m_project;
    const ReworkEntity rework = *m_rework;
    const QList<RoomEntity> rooms = m_rooms;
    const QList<WorkEntity> works = m_works;
    const QList<SettingApplicabilityEntity> sections = m_applicabilities;
    // Own shared pointers in the coroutine's frame keep both services alive through the waits,
    // even if the holder goes away meanwhile.
    std::shared_ptr<PreferenceStorage> preferences = m_export.preferences;
    std::shared_ptr<SaveDialog> saveDialog = m_export.saveDialog;
    QPointer<ReworkBloc> self(this);

    DocumentExportRequest request;
    request.name = documentName(rework, project);
    request.format = DocumentFormat::Pdf;
    request.dialogTitle = interfaceTexts()->rework_save_title();
    request.keepChosenPath = true;
    std::optional<QString> path = co_await DocumentExport::choosePath(*saveDialog, request);
    // An empty path means the user cancelled. A destroyed holder gives the same empty result, but
    // exportAndShare() then stops at its own check and reports no cancellation.
    if (!path || !self)
        co_return std::nullopt;

    DocumentInputs inputs;
    inputs.settings = co_await preferences->getSettings();
    inputs.languageCode = CurrencyWordsHelper::resolveDocumentLangCode(inputs.settings.language);
    inputs.today = m_export.clock->now().date();

    ReworkPdfGenerator::Options options;
    options.taxPercent = taxPercent;
    options.deadline = deadline;
    options.includeTax = includeTax;
    options.taxIncludedInPrice = taxIncludedInPrice;
    // Shared state the worker reads is made here, on the UI thread: the fonts and the
    // number formats.
    NumberHelper::formatter();
    inputs.fontFamilies = Pdf::Fonts::ensureLoaded();
    std::shared_ptr<DocumentWriter> writer
        = std::make_shared<ReworkPdfGenerator>(project, rooms, works, rework, sections, options, inputs);
    // The writer works on the copies made above, so events that change the held works during the
    // writing do not reach the document.
    co_return co_await DocumentExport::writeDocument(writer, *path);
}
