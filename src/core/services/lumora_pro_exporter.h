#pragma once

#include "domain/entities/project_entity.h"

#include <QString>

#include <QCoroTask>

#include <memory>
#include <stdexcept>

class AppLocalizations;

// The project has no id, or nothing with a quantity above zero is left to send.
class LumoraProEmptyEstimateException : public std::runtime_error {
public:
    LumoraProEmptyEstimateException()
        : std::runtime_error("nothing to send")
    {
    }
};

// The estimate has more sections than the partner service takes.
class LumoraProTooLargeException : public std::runtime_error {
public:
    LumoraProTooLargeException()
        : std::runtime_error("too many sections")
    {
    }
};

// The partner service answered with an error; its message may be empty.
class LumoraProApiException : public std::runtime_error {
public:
    explicit LumoraProApiException(QString message)
        : std::runtime_error(message.toStdString())
        , m_message(std::move(message))
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A time-out, a connection failure or an answer that could not be read.
class LumoraProNetworkException : public std::runtime_error {
public:
    explicit LumoraProNetworkException(const std::string& what = "network failure")
        : std::runtime_error(what)
    {
    }
};

// Sends a project's rooms, works and materials to the partner estimating service,
// which makes a draft of them. The container makes a new one for each export once
// the partner client is built in; until then none is registered and the project page
// offers no export.
class LumoraProExporter {
public:
    virtual ~LumoraProExporter() = default;
    // The address of the draft made: a measurement result when `measurement`, else a
    // partner project. The texts give fallback titles and section names. Throws the
    // exceptions above.
    virtual QCoro::Task<QString> export_(
        std::shared_ptr<AppLocalizations> texts, ProjectEntity project, bool measurement)
        = 0;
};
