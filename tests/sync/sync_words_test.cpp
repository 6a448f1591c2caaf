// The sync's messages as the user reads them: every part from the interface
// language's catalogue, never the toolkit's English or the server's own words inside
// a sentence of another language, and a count of attempts only when there was a retry.
// Against the in-process server, whose answers the rows choose.
#include "interface_language_scope.h"
#include "sync_device_rig.h"

#include "core/services/interface_texts.h"
#include "l10n/app_localizations.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace SyncWordsTest {
namespace {

void createWordsProject(SyncDevice& d)
{
    d.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, projectSquare, "
                          "projectSum, status, dateCreate, dateUpdate) VALUES('5e0d0000-0000-4000-8000-000000000001', "
                          "'Квартира', 1, 1, 0, 0, 0, 0, 0, '2024-03-09T12:00:00.000', '2024-03-09T12:00:00.000')"));
}

// The letters of the other script than the language's own, the status's "HTTP" aside.
QString foreignLetters(const QString& message, const QString& language)
{
    QString rest = message;
    rest.remove(QStringLiteral("HTTP"));
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    QString foreign;
    QRegularExpressionMatchIterator it = (language == QLatin1String("ru") ? latin : cyrillic).globalMatch(rest);
    while (it.hasNext())
        foreign += it.next().captured();
    return foreign;
}

} // namespace
} // namespace SyncWordsTest

using namespace SyncWordsTest;

// A full sync that fails, and a restore upload that stops, in Russian and in English.
TEST(SyncWords, AFailedRunSpeaksTheInterfaceLanguageOnly)
{
    struct Case {
        const char* name;
        QString path; // the call that fails
        FakeServer::Fault fault;
        bool restore;
        std::function<QString(const AppLocalizations&)> message;
    };
    const FakeServer::Fault refused {FakeServer::Fault::Kind::Status, 503};
    const FakeServer::Fault dropped {FakeServer::Fault::Kind::Drop};
    const std::vector<Case> cases {
        {"a page of projects refused", QStringLiteral("sync/projects/get"), refused, false,
            [](const AppLocalizations& l) { return l.sync_full_failed(l.sync_gave_up_once()); }},
        {"the projects' upload refused", QStringLiteral("sync/project"), refused, false,
            [](const AppLocalizations& l) { return l.sync_full_failed(l.sync_request_refused(503)); }},
        // The toolkit's own words for a dropped connection stay in the log.
        {"the projects' upload cut off, tried four times", QStringLiteral("sync/project"), dropped, false,
            [](const AppLocalizations& l) { return l.sync_full_failed(l.sync_gave_up(4)); }},
        {"the restore upload refused", QStringLiteral("user/restore/data"), refused, true,
            [](const AppLocalizations& l) { return l.sync_restore_paused(); }},
        {"the restore upload cut off", QStringLiteral("user/restore/data"), dropped, true,
            [](const AppLocalizations& l) { return l.sync_restore_paused(); }},
    };
    for (const char* language : {"ru", "en"}) {
        const InterfaceLanguageScope scope(QString::fromLatin1(language));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.name);
            FakeServer server;
            DeviceRig a(server, server.addAccount(QStringLiteral("a@example.com")), QStringLiteral("A"));
            createWordsProject(a);
            a.user.restore = c.restore;
            server.faults[c.path] = c.fault;
            ASSERT_TRUE(a.fullSync());
            ASSERT_FALSE(a.states.isEmpty());
            const auto* error = std::get_if<SyncErrorState>(&a.states.last());
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->message, c.message(*interfaceTexts()));
            EXPECT_EQ(foreignLetters(error->message, QString::fromLatin1(language)), QString())
                << error->message.toStdString();
        }
    }
}
