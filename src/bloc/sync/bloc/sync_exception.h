#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

// The sync engine's own failure: a message for the error state, the error that
// caused it (or none) and whether trying again may help.
class SyncException : public std::runtime_error {
public:
    explicit SyncException(const QString& message, std::exception_ptr details = nullptr, bool isRetryable = false);

    QString message() const { return m_message; }
    std::exception_ptr details() const { return m_details; }
    bool isRetryable() const { return m_isRetryable; }
    // "SyncException: " and the message.
    QString toString() const;

private:
    QString m_message;
    std::exception_ptr m_details;
    bool m_isRetryable;
};

// The retry rule gave up on an operation after `attempts` attempts (a failure that
// is not retried ends after the first); the last failure is the details.
class SyncGaveUpException : public SyncException {
public:
    SyncGaveUpException(const QString& message, std::exception_ptr details, int attempts)
        : SyncException(message, std::move(details), false)
        , m_attempts(attempts)
    {
    }
    int attempts() const { return m_attempts; }

private:
    int m_attempts;
};

// A failure the user has to act on before the sync can succeed: what was received
// could not be stored on the device (its storage is full, or refused the write), or a
// project the server refuses for good keeps a replacing upload from completing. Its
// message is what the error state shows, also after the retry rule gave up, and a
// full sync ends at it instead of going on without the step.
class SyncStopException : public SyncException {
public:
    using SyncException::SyncException;
};

// The message of the SyncStopException the error is, or carries as the details of
// the retry rule's give-up; none for any other error.
std::optional<QString> syncStopMessage(const std::exception_ptr& error);

// The text of any error, as the sync log lines show it.
QString syncErrorText(const std::exception_ptr& error);

// The cause of an error as a user reads it, from the interface language's catalogue
// alone: the status of a refusal, else what the retry rule said when it gave up (the
// attempts made), else that the operation failed. The error's own text (the toolkit's
// English, the server's words) belongs in the log (syncErrorText).
QString syncUserText(const std::exception_ptr& error);

// The server's refusal (RequestRefused) the error is, or carries as the details of the
// retry rule's give-up: its status and the server's text.
struct SyncRefusal {
    int status = 0;
    QString reason;
};
std::optional<SyncRefusal> syncRefusal(const std::exception_ptr& error);
