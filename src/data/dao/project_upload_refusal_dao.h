#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

class Connection;
class DatabaseProvider;

// The projects the server refused for good: the same request (this version of the
// project, sent by this build of the program) gets the same answer again, whether its
// body is above the server's cap or the server does not take the record. The uploads
// leave such a project out until it changes.
class ProjectUploadRefusalDao {
public:
    static constexpr const char* kTable = "ProjectUploadRefusal";

    struct Refusal {
        QString uuid;
        qint64 version = 0;
        QString dateUpdate; // the project's update time as stored; empty when it has none
        int status = 0; // the server's HTTP status
        QString program; // the version of the program that sent it
        qint64 bytes = 0; // the record's bytes as the upload measures them
        bool operator==(const Refusal&) const = default;
    };

    explicit ProjectUploadRefusalDao(DatabaseProvider& provider)
        : m_provider(provider)
    {
    }

    // The refusals on record of the projects still stored (those of projects deleted
    // since are dropped first).
    QCoro::Task<QList<Refusal>> all();
    // Notes the refusal in place of any earlier one of the project.
    QCoro::Task<> note(Refusal refusal);
    // Forgets the refusals of these projects (the server has taken them since).
    QCoro::Task<> forget(QStringList uuids);

private:
    static void noteIn(Connection& c, const Refusal& refusal);

    DatabaseProvider& m_provider;
};
