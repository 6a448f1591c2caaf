#pragma once

#include <QString>

#include <exception>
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

// The text of any error, as the sync log lines and error states show it.
QString syncErrorText(const std::exception_ptr& error);
