#pragma once

#include "document_fixtures.h"

#include "data/repository/preference_storage/preference_storage_impl.h"
#include "data/repository/project_repository.h"
#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"
#include "ground/date_time_value.h"
#include "loop_check.h"
#include "seam_fakes.h"
#include "state_holder/state_holder.h"
#include "storage_fixtures.h"

#include <QTemporaryDir>

#include <memory>
#include <variant>

// A project with only its address: what the file names are made of.
inline ProjectEntity projectAt(const QString& street, const QString& house, const QString& housing, const QString& flat)
{
    ProjectEntity p;
    p.street = street;
    p.house = house;
    p.housing = housing;
    p.flat = flat;
    return p;
}

// What the tests of a document holder (acts, invoices, reworks) stand on: Russian
// documents with their number formats, a fresh database with the preferences beside
// it, the save dialog and share sheet the export goes through, and every state the
// holder emits. The test makes its project and records, then the holder with hold().
template <typename Holder, typename Event, typename State>
class DocumentHolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProcessSettings();
        setLanguageShortening(QStringLiteral("ru"));
        NumberHelper::updateFormat();
        Pdf::Fonts::setFolder(QStringLiteral(TARVIK_FONTS_DIR));
        provider = TestDatabase::freshProvider();
        store = std::make_unique<PreferenceStore>(dir.filePath(QStringLiteral("prefs.json")));
        preferences = std::make_shared<PreferenceStorageImpl>(*store, credentials);
    }
    void TearDown() override
    {
        DateTimeValue::setClockForTests({});
        resetProcessSettings();
        NumberHelper::updateFormat();
    }

    // The documents' day: 6 May 2026, 10:00.
    static void fixTheClock()
    {
        DateTimeValue::setClockForTests(
            [] { return QDateTime(QDate(2026, 5, 6), QTime(10, 0)).toMSecsSinceEpoch() * 1000; });
    }

    // The client's flat at Ленина 5 the documents are made for; the caller adds the
    // discounts before storing it with addProject().
    static ProjectFields clientFlat(const QString& housing, const QString& flat)
    {
        ProjectFields p;
        p.title = QStringLiteral("Квартира");
        p.uuid = QStringLiteral("project-1");
        p.street = QStringLiteral("Ленина");
        p.house = QStringLiteral("5");
        p.housing = housing;
        p.flat = flat;
        p.clientName = QStringLiteral("Иван Петров");
        return p;
    }
    void addProject(const ProjectFields& fields)
    {
        project = ProjectEntity(fields);
        project.id = TestAwait::await(ProjectRepository(*provider).insertProject(project));
    }

    // Makes the holder over the test's database and records the states it emits.
    void hold(typename Holder::ExportServices services)
    {
        bloc = makeStateHolder<Holder>(*provider, std::move(services));
        QObject::connect(bloc.get(), &StateHolder::changed, [this] { states << bloc->state(); });
    }

    void send(Event event)
    {
        bloc->add(std::move(event));
        ASSERT_TRUE(TestAwait::idleWithin(20000, bloc));
    }
    // The last state of type S emitted, or null.
    template <typename S>
    const S* last() const
    {
        for (auto it = states.crbegin(); it != states.crend(); ++it)
            if (const S* s = std::get_if<S>(&*it))
                return s;
        return nullptr;
    }
    template <typename Document>
    static QList<qint64> numbers(const QList<Document>& documents)
    {
        QList<qint64> out;
        for (const Document& d : documents)
            out << d.number;
        return out;
    }

    QTemporaryDir dir;
    InMemoryCredentialStore credentials;
    std::unique_ptr<PreferenceStore> store;
    std::shared_ptr<PreferenceStorageImpl> preferences;
    std::unique_ptr<DatabaseProvider> provider;
    std::shared_ptr<FakeSaveDialog> dialog = std::make_shared<FakeSaveDialog>();
    std::shared_ptr<FakeShareSheet> share = std::make_shared<FakeShareSheet>();
    std::shared_ptr<Holder> bloc;
    ProjectEntity project;
    QList<State> states;
};
