// The contract holder: the file name and dialog, the chosen path kept as it is, the
// error texts, the send that asks again and shares, and the contract fields the form
// stores through the project holder.

#include "document_holder_fixture.h"

#include "bloc/contract/contract_bloc.h"
#include "bloc/project/project_bloc.h"
#include "core/services/clock.h"

#include <QFile>

using DocFixtures::pdfText;

namespace {

// Sends events to ContractBloc with a scripted save dialog and a recording share service, then
// checks the states, the dialog and share calls and the PDF files on disk. SetUp stores a project
// and the company settings before holdContract builds the holder, and the state at each change
// signal is collected in states. A test sets the dialog's answer first, since the event asks for
// it while it runs. The last test goes through ProjectBloc instead and compares the stored row
// with the shared project.
class ContractBlocTest : public DocumentHolderTest<ContractBloc, ContractEvent, ContractState> {
protected:
    void SetUp() override
    {
        // The base set-up comes first: the project, preferences and dialog used below are members
        // that this class does not create itself.
        DocumentHolderTest::SetUp();
        fixTheClock();
        ProjectFields p = clientFlat(QString(), QStringLiteral("12"));
        addProject(p);
        SettingsEntity settings;
        settings.title = QStringLiteral("ООО «Ремонт»");
        settings.city = QStringLiteral("Тверь");
        // Awaited, so the settings are stored before a holder can look for them.
        TestAwait::await(preferences->setSettings(settings));
        holdContract(preferences);
    }

    // Replaces the holder under test. A null storage gives a holder without company settings,
    // which is how the missing-settings error is reached.
    void holdContract(std::shared_ptr<PreferenceStorage> storage)
    {
        // The clock stands still at 5 March 2025, 10:00, so two documents made from the same
        // fields carry the same text.
        ContractBloc::ExportServices services {std::move(storage), dialog, share,
            std::make_shared<FixedClock>(QDateTime(QDate(2025, 3, 5), QTime(10, 0)))};
        bloc = makeStateHolder<ContractBloc>(std::move(services));
        bloc->project = project;
        // States of a previous holder are dropped before the new one is connected, so indexes into
        // states count from the new holder's first change.
        states.clear();
        QObject::connect(bloc.get(), &StateHolder::changed, [this] { states << bloc->state(); });
    }

    // Sets the kind and the prepayment flag and leaves the other request fields at their defaults;
    // a test that needs more fills them in afterwards.
    static ContractRequestFields fields(const QString& kind, bool withPrepayment = false)
    {
        ContractRequestFields f;
        f.contractType = kind;
        f.withPrepayment = withPrepayment;
        return f;
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty bytes, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(ContractBlocTest, GenerateWritesToTheChosenPathAsItIs)
{
    // The suggested name ends in .pdf but the answered path does not; the file must land at
    // exactly this path with no extension added.
    const QString path = dir.filePath(QStringLiteral("договор-без-расширения"));
    dialog->answer = path;
    send(ContractGenerateEvent {QRect(), fields(QStringLiteral("individual"), true)});
    // Exactly two changes, generating and then generated. The assertion stops the test here if
    // there are fewer, before states is indexed.
    ASSERT_EQ(states.size(), 2);
    EXPECT_TRUE(std::holds_alternative<ContractGeneratingState>(states[0]));
    ASSERT_TRUE(std::holds_alternative<ContractGeneratedState>(states[1]));
    EXPECT_EQ(std::get<ContractGeneratedState>(states[1]).file, path);
    EXPECT_EQ(dialog->titles, QStringList {QStringLiteral("Выберите место для сохранения файла:")});
    // The two blanks before 12 are part of the expected name; a project with an empty housing
    // gives the same ones in contract_documents_test.cpp.
    EXPECT_EQ(dialog->names, QStringList {QStringLiteral("Договор-физ_лицо_предоплата Ленина 5,  12.pdf")});
    // The request names no percentage, so the clause prints the default of 30.
    EXPECT_TRUE(pdfText(read(path)).contains(QStringLiteral("5.2.1. Первоначальная предоплата в размере 30%")));
    EXPECT_TRUE(share->calls.empty());
}

TEST_F(ContractBlocTest, AnUnknownKindIsThePrivatePersonContractNamedAsSuch)
{
    dialog->answer = dir.filePath(QStringLiteral("a.pdf"));
    send(ContractGenerateEvent {QRect(), fields(QStringLiteral("something"))});
    EXPECT_EQ(dialog->names, QStringList {QStringLiteral("Договор-физ_лицо Ленина 5,  12.pdf")});
    const QString text = pdfText(read(*dialog->answer));
    // The ending "(-ая)" tells the private person's wording from the legal contract's plain
    // "именуемый".
    EXPECT_TRUE(text.contains(QStringLiteral("именуемый(-ая) в дальнейшем «Заказчик»")));
}

TEST_F(ContractBlocTest, CancelAndNoSettingsAreErrors)
{
    // An empty optional stands for a dialog closed without a choice. The holder reports it as an
    // error state, with a different prefix for generating and for sending.
    dialog->answer = std::nullopt;
    send(ContractGenerateEvent {QRect(), fields(QStringLiteral("legal"))});
    ASSERT_NE(last<ContractErrorState>(), nullptr);
    EXPECT_EQ(last<ContractErrorState>()->message,
        QStringLiteral("Ошибка генерации договора: Exception: Отменено пользователем"));

    send(ContractSendEvent {QRect(), fields(QStringLiteral("legal"))});
    EXPECT_EQ(last<ContractErrorState>()->message,
        QStringLiteral("Ошибка отправки договора: Exception: Отменено пользователем"));
    EXPECT_TRUE(share->calls.empty());

    holdContract(nullptr);
    // The dialog has an answer again, so the error below can come from the missing settings alone;
    // no file may be left at that path.
    dialog->answer = dir.filePath(QStringLiteral("b.pdf"));
    send(ContractGenerateEvent {QRect(), fields(QStringLiteral("legal"))});
    EXPECT_EQ(last<ContractErrorState>()->message,
        QStringLiteral("Ошибка генерации договора: Exception: Настройки компании не найдены"));
    EXPECT_FALSE(QFile::exists(*dialog->answer));
}

TEST_F(ContractBlocTest, SendAsksAgainWritesAndShares)
{
    // One answer per dialog, in order: generating takes first.pdf and sending takes second.pdf, so
    // a send that reused the earlier path would share the wrong file.
    dialog->queued = {dir.filePath(QStringLiteral("first.pdf")), dir.filePath(QStringLiteral("second.pdf"))};
    ContractRequestFields f = fields(QStringLiteral("termination"));
    // For a termination this field carries the moment the contract ends, not a number of days.
    f.workingDays = QStringLiteral("с момента подписания");
    send(ContractGenerateEvent {QRect(), f});
    send(ContractSendEvent {QRect(0, 0, 400, 300), f});
    EXPECT_TRUE(std::holds_alternative<ContractSentState>(states.back()));
    EXPECT_EQ(dialog->titles.size(), 2);
    ASSERT_EQ(share->calls.size(), 1u);
    EXPECT_EQ(share->calls[0].paths, QStringList {dir.filePath(QStringLiteral("second.pdf"))});
    EXPECT_EQ(share->calls[0].subject, QStringLiteral("Договор подряда - Квартира, Ленина 5 , 12"));
    // An empty phone and e-mail keep their labels, with nothing after the colon.
    EXPECT_EQ(
        share->calls[0].text, QStringLiteral("Клиент: Иван Петров\nТелефон: \nE-mail: \nАдрес: Ленина д.5, кв. 12"));
    // The rectangle of the event reaches the share call unchanged.
    EXPECT_EQ(share->calls[0].origin, QRect(0, 0, 400, 300));
    EXPECT_EQ(pdfText(read(dir.filePath(QStringLiteral("first.pdf")))),
        pdfText(read(dir.filePath(QStringLiteral("second.pdf")))));
}

TEST_F(ContractBlocTest, AFailedShareIsReported)
{
    dialog->answer = dir.filePath(QStringLiteral("c.pdf"));
    share->failWith = QStringLiteral("no share sheet");
    send(ContractSendEvent {QRect(), fields(QStringLiteral("amendment_term"))});
    ASSERT_NE(last<ContractErrorState>(), nullptr);
    EXPECT_EQ(
        last<ContractErrorState>()->message, QStringLiteral("Ошибка отправки договора: Exception: no share sheet"));
    // The document is written before it is shared, so a failed share leaves the file in place.
    EXPECT_TRUE(QFile::exists(*dialog->answer));
}

// The form's fields go onto the stored row with change marks and onto the page's
// shared project, per kind.
TEST_F(ContractBlocTest, ContractDetailsAreStoredWithChangeMarks)
{
    auto projects = makeStateHolder<ProjectBloc>(*provider);
    projects->add(ProjectInitEvent {project.id});
    ASSERT_TRUE(TestAwait::idleWithin(20000, projects));
    // This one pointer is kept through the whole loop, so the checks on it pass only if each save
    // updates the same object instead of replacing it.
    const std::shared_ptr<ProjectEntity> shared = projects->currentProject();
    ASSERT_TRUE(shared);
    const qint64 version = shared->version;

    struct Case {
        QString kind;
        bool storesTerm;
        bool storesTermination;
    };
    // The order matters: termination comes last and stores no term, so the row must still hold
    // "amendment_term-term" from the case before it.
    const QList<Case> cases = {{QStringLiteral("individual"), true, false}, {QStringLiteral("legal"), true, false},
        {QStringLiteral("amendment_term"), true, false}, {QStringLiteral("termination"), false, true}};
    qint64 expected = version;
    for (const Case& c : cases) {
        SaveContractDetailsEvent e;
        e.projectId = *project.id;
        e.contractType = c.kind;
        e.storesTerm = c.storesTerm;
        // The kind is built into the term so that a value left over from an earlier case can be
        // recognised.
        e.contractTerm = c.kind + QStringLiteral("-term");
        e.contractDayType = QStringLiteral("working");
        e.contractPrepayment1 = QStringLiteral("40");
        e.contractPrepayment3 = QStringLiteral("60");
        e.contractAdditionalInfo = QStringLiteral("note");
        e.storesTerminationDate = c.storesTermination;
        // Filled in for all four kinds, though the flag above is set for termination alone; the
        // date must stay absent from the row until then.
        e.contractTerminationDate = QStringLiteral("01.04.2025");
        projects->add(e);
        ASSERT_TRUE(TestAwait::idleWithin(20000, projects));
        // One save raises the version by exactly one, so after the four cases it stands at version
        // + 4.
        ++expected;
        // Read through a new repository, so the values come from storage and not from the holder's
        // own copy.
        const ProjectEntity stored = *TestAwait::await(ProjectRepository(*provider).getProject(*project.id));
        EXPECT_EQ(stored.contractType, c.kind);
        EXPECT_EQ(stored.version, expected) << c.kind.toStdString();
        EXPECT_EQ(stored.isEdited, 1);
        EXPECT_EQ(stored.contractDayType, QStringLiteral("working"));
        EXPECT_EQ(stored.contractPrepayment3, QStringLiteral("60"));
        const QString term = c.storesTerm ? c.kind + QStringLiteral("-term") : QStringLiteral("amendment_term-term");
        EXPECT_EQ(stored.contractTerm, term);
        EXPECT_EQ(stored.contractTerminationDate.has_value(), c.storesTermination);
        // The page's project shows the same.
        EXPECT_EQ(shared->contractType, c.kind);
        EXPECT_EQ(shared->contractTerm, term);
        EXPECT_EQ(shared->version, expected);
    }
}

} // namespace
