#pragma once

#include <QString>

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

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

// A draft the partner service made: the web address where the user goes on.
struct LumoraProDraft {
    QString url;
};

// The partner estimating service's client: posts an estimate document (the value of
// the request's "estimate") as a partner project draft or as a measurement result
// draft and gives the draft's link. Throws LumoraProApiException for a refused
// request or an answer without a usable link, LumoraProNetworkException for a
// time-out, a failed connection or an unreadable answer.
class LumoraProRepository {
public:
    virtual ~LumoraProRepository() = default;
    virtual QCoro::Task<LumoraProDraft> createPartnerProjectDraft(nlohmann::ordered_json estimate) = 0;
    virtual QCoro::Task<LumoraProDraft> createMeasurementResultDraft(nlohmann::ordered_json estimate) = 0;
};
