/*
 * Holds the sync failure type and the functions that read an error for the log, for the stop rule
 * and for the user. The retry rule wraps the last failure as details, so the searches for a stop
 * or a refusal follow the details inward until they find one. A null error gives an empty result
 * throughout.
 */
#include "bloc/sync/bloc/sync_exception.h"

#include "core/services/interface_texts.h"
#include "domain/internet_storage/tarvik_repository.h"
#include "l10n/app_localizations.h"

// what() carries the prefixed text, while message() stays without the prefix for display.
SyncException::SyncException(const QString& message, std::exception_ptr details, bool isRetryable)
    : std::runtime_error((QStringLiteral("SyncException: ") + message).toStdString())
    , m_message(message)
    , m_details(std::move(details))
    , m_isRetryable(isRetryable)
{
}

QString SyncException::toString() const
{
    return QStringLiteral("SyncException: ") + m_message;
}

QString syncErrorText(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        // The order of the handlers matters: SyncException is itself a std::exception, so the
        // general handler must come after it.
        std::rethrow_exception(error);
    } catch (const SyncException& e) {
        return e.toString();
    } catch (const ClientError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

std::optional<QString> syncStopMessage(const std::exception_ptr& error)
{
    if (!error)
        return std::nullopt;
    try {
        // The stop type derives from SyncException and must be caught first. A give-up wrapping a
        // stop lands in the second handler, and the recursive call returns the stop's message.
        std::rethrow_exception(error);
    } catch (const SyncStopException& e) {
        return e.message();
    } catch (const SyncException& e) {
        // The comparison keeps an error that names itself as its details from recursing without
        // end.
        if (e.details() && e.details() != error)
            return syncStopMessage(e.details());
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<SyncRefusal> syncRefusal(const std::exception_ptr& error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const RequestRefused& e) {
        return SyncRefusal {e.status(), e.reason()};
    } catch (const SyncException& e) {
        if (e.details() && e.details() != error)
            return syncRefusal(e.details());
    } catch (...) {
    }
    return std::nullopt;
}

QString syncUserText(const std::exception_ptr& error)
{
    if (!error)
        return {};
    const auto l = interfaceTexts();
    // Asked first, so a give-up after three attempts that wraps a refusal with status 413 shows
    // the 413, not the attempts.
    if (const std::optional<SyncRefusal> refused = syncRefusal(error))
        return l->sync_request_refused(refused->status);
    try {
        std::rethrow_exception(error);
    } catch (const SyncGaveUpException& e) {
        return e.message();
    } catch (...) {
    }
    return l->sync_gave_up_once();
}
