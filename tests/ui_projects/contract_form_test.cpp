// The contract form and viewer: the starting values from the project, the prepayment
// remainder, the fields each kind shows, what the button stores and asks for, and the
// screens rendered for a look by eye.
#include "projects_window.h"
#include "seam_fakes.h"
#include "test_shots.h"

#include "bloc/contract/contract_bloc.h"
#include "core/helpers/day_count_rule.h"
#include "core/helpers/pdf/pdf_flow.h"
#include "core/services/clock.h"
#include "core/services/interface_language.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/contracts/contract_form_screen.h"
#include "ui/screens/settings/settings_company_screen.h"
#include "ui/widgets/document_viewer_page.h"
#include "ui/widgets/message_box.h"

#include "ui/screens/contracts/contract_viewer.h"
#include "ui/screens/projects/project_detail_screen.h"
#include <QPdfDocument>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A window whose contract holder writes through a fake dialog into a temporary folder.
struct ContractWindow : ProjectsWindow {
    ContractWindow()
    {
        // The PDF writer gets its fonts from this folder, so it is set before a contract can be
        // generated.
        Pdf::Fonts::setFolder(QStringLiteral(TARVIK_FONTS_DIR));
        // The fake dialog returns this path in place of a user's choice; tests change answer to
        // redirect a write or to cancel it.
        dialog->answer = dir.filePath(QStringLiteral("contract.pdf"));
        auto storage = prefs.storage();
        // The factory runs later, when ContractBloc is first asked for. It captures shared
        // pointers by value, so the bloc and the test work with the same fakes, and a test can
        // read what the bloc did to them.
        auto d = dialog;
        auto s = share;
        locator().registerLazySingleton<ContractBloc>([storage, d, s](ServiceLocator&) {
            // The clock stands still at 5 March 2025, 10:00, so what the bloc reads from it is the
            // same in each run.
            ContractBloc::ExportServices services {
                storage, d, s, std::make_shared<FixedClock>(QDateTime(QDate(2025, 3, 5), QTime(10, 0)))};
            return makeStateHolder<ContractBloc>(std::move(services));
        });
        // With a company title stored the form writes without asking; the test for blank details
        // overwrites these settings.
        SettingsEntity settings;
        settings.title = QStringLiteral("ООО «Ремонт»");
        TestAwait::await(storage->setSettings(settings));
    }
    // This body runs before dir and the fakes are destroyed, so work still going on in the bloc
    // finds its folder and dialog until it is done.
    ~ContractWindow() override { EXPECT_TRUE(TestAwait::idle(scope->holder<ContractBloc>())); }

    // Removed from disk together with the window, and the written PDFs with it.
    QTemporaryDir dir;
    std::shared_ptr<FakeSaveDialog> dialog = std::make_shared<FakeSaveDialog>();
    std::shared_ptr<FakeShareSheet> share = std::make_shared<FakeShareSheet>();
};

ProjectEntity projectOfKind(const std::optional<QString>& kind)
{
    // Not stored: the form stores nothing for it.
    ProjectEntity p;
    p.title = QStringLiteral("Квартира");
    p.street = QStringLiteral("Ленина");
    p.house = QStringLiteral("5");
    p.flat = QStringLiteral("12");
    p.clientName = QStringLiteral("Иван Петров");
    p.contractType = kind;
    return p;
}

class ContractFormTest : public ::testing::Test {
protected:
    // Takes the project by value, so changing the test's own copy afterwards does not reach the
    // form. Events are processed before returning, so that the visibility checks see the form as
    // shown.
    ContractFormScreen* openForm(ProjectEntity project)
    {
        auto* form = w.open(new ContractFormScreen(std::move(project)));
        QApplication::processEvents();
        return form;
    }
    ContractWindow w;
};

TEST_F(ContractFormTest, APrepaymentProjectOpensAsThePrivatePersonContractWithTheBoxOn)
{
    ProjectEntity p = projectOfKind(QStringLiteral("prepayment"));
    p.contractTerm = QStringLiteral("45");
    p.contractDayType = QStringLiteral("working");
    p.contractPrepayment1 = QString(); // empty: the form keeps its own 50
    ContractFormScreen* form = openForm(p);
    // "prepayment" is a stored kind without a state of its own in the form: it opens as
    // "individual" with the box ticked.
    EXPECT_EQ(form->kind(), QStringLiteral("individual"));
    EXPECT_TRUE(form->kindButton(QStringLiteral("individual"))->isChecked());
    EXPECT_TRUE(form->prepaymentBox()->isChecked());
    EXPECT_TRUE(form->prepaymentBox()->isEnabled());
    // isHidden() tells only whether the widget itself is hidden, while isVisible() would also need
    // all its parents to be shown.
    EXPECT_FALSE(form->prepaymentCard()->isHidden());
    EXPECT_EQ(form->prepaymentField()->text(), QStringLiteral("50"));
    EXPECT_EQ(form->termField()->text(), QStringLiteral("45"));
    EXPECT_EQ(form->dayType(), QStringLiteral("working"));
    // Opening the form changes nothing: the project in the bloc keeps the kind it was stored with.
    EXPECT_EQ(w.scope->holder<ContractBloc>()->project->contractType, QStringLiteral("prepayment"));
}

TEST_F(ContractFormTest, TheRemainderFollowsThePrepaymentField)
{
    ContractFormScreen* form = openForm(projectOfKind(QStringLiteral("legal")));
    // The remainder is 100 minus the typed number. 70 leaves 30; text that is no number and an
    // empty field count as 0 and leave 100; 120 gives −20, as the result is not limited to 0.
    const QList<std::pair<QString, QString>> cases
        = {{QStringLiteral("70"), QStringLiteral("30")}, {QStringLiteral("abc"), QStringLiteral("100")},
            {QStringLiteral("120"), QStringLiteral("-20")}, {QString(), QStringLiteral("100")}};
    for (const auto& [typed, rest] : cases) {
        form->prepaymentField()->setText(typed);
        EXPECT_EQ(form->calculateRemainingPercentage(), rest);
        // The label has to follow setText() by itself, as nothing else asks it to update.
        EXPECT_TRUE(form->remainingLabel()->text().contains(rest + QLatin1Char('%')));
    }
}

TEST_F(ContractFormTest, EachKindShowsItsFieldsAndSendsItsTerm)
{
    ProjectEntity p = projectOfKind(std::nullopt);
    p.contractTerm = QStringLiteral("30");
    ContractFormScreen* form = openForm(p);
    // The form remembers this tick apart from the box. Termination clears and disables the box,
    // yet the tick is back when an ordinary contract is chosen again further down.
    form->prepaymentBox()->click();
    EXPECT_TRUE(form->prepayment());

    form->kindButton(QStringLiteral("termination"))->click();
    EXPECT_EQ(form->kind(), QStringLiteral("termination"));
    EXPECT_FALSE(form->termField()->isVisible());
    EXPECT_TRUE(form->dayTypeRow()->isHidden());
    EXPECT_TRUE(form->terminationDateField()->isVisible());
    EXPECT_FALSE(form->prepaymentBox()->isChecked());
    EXPECT_FALSE(form->prepaymentBox()->isEnabled());
    EXPECT_TRUE(form->prepaymentCard()->isHidden());
    form->terminationDateField()->setText(QStringLiteral("01.04.2025"));
    ContractRequestFields f = form->requestFields();
    // A termination has no term in days, so workingDays carries its date instead.
    EXPECT_EQ(f.workingDays, QStringLiteral("01.04.2025"));
    EXPECT_FALSE(f.withPrepayment);
    // The date must not be stored as the project's term, so the details say that there is no term
    // to store.
    EXPECT_FALSE(form->contractDetails().storesTerm);

    form->kindButton(QStringLiteral("amendment_term"))->click();
    EXPECT_FALSE(form->termField()->isVisible());
    EXPECT_TRUE(form->extensionField()->isVisible());
    EXPECT_FALSE(form->dayTypeRow()->isHidden());
    form->extensionField()->setText(QStringLiteral("10"));
    f = form->requestFields();
    // The term field is hidden, but its 30 days still go out as workingDays, with the 10 added
    // days beside them. The sum is not formed here: contractDetails() also keeps 30, not 40.
    EXPECT_EQ(f.workingDays, QStringLiteral("30"));
    EXPECT_EQ(f.extensionDays, QStringLiteral("10"));
    EXPECT_EQ(form->contractDetails().contractTerm, QStringLiteral("30"));

    // Back to the contract: the typed texts and the prepayment flag are still there.
    form->kindButton(QStringLiteral("individual"))->click();
    EXPECT_TRUE(form->prepaymentBox()->isChecked());
    // An emptied field gives no value at all rather than an empty text, both in what is stored and
    // in what is requested. The remainder is still worked out, 100 − 0 = 100.
    form->prepaymentField()->clear();
    const SaveContractDetailsEvent details = form->contractDetails();
    EXPECT_FALSE(details.contractPrepayment1.has_value());
    EXPECT_EQ(details.contractPrepayment3, QStringLiteral("100"));
    EXPECT_FALSE(form->requestFields().prepaymentPercent.has_value());
}

// Through the project page: the form stores the fields on the row with its change
// marks and on the page's project, opens the viewer, and a second form opened from
// the page starts from what the first stored.
TEST_F(ContractFormTest, GeneratingStoresTheFieldsAndOpensTheViewer)
{
    const qint64 id = w.addProject(QStringLiteral("Flat"));
    // The wait below needs hasRooms(), so the project gets a room before its page is opened.
    w.addRoom(id, QStringLiteral("Kitchen"), 10);
    w.window->show();
    w.window->start(QStringLiteral("wizard"));
    auto* page = qobject_cast<ProjectDetailScreen*>(w.nav()->pushNamed(QStringLiteral("projects/detail"), id));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading() && page->hasRooms(); }, 5000));
    // Read before the form is used, to count exactly how many writes the form makes.
    const qint64 version = TestAwait::await(ProjectRepository(*w.provider).getProject(id))->version;

    page->actionButton(QStringLiteral("contract"))->click();
    auto* form = w.waitForTop<ContractFormScreen>();
    ASSERT_NE(form, nullptr);
    form->kindButton(QStringLiteral("legal"))->click();
    form->termField()->setText(QStringLiteral("45"));
    form->additionalField()->setPlainText(QStringLiteral("Без выходных"));
    form->generateButton()->click();
    auto* viewer = w.waitForTop<ContractViewer>();
    ASSERT_NE(viewer, nullptr);
    // The viewer shows the file at the path that the fake dialog gave.
    EXPECT_EQ(viewer->file(), *w.dialog->answer);
    EXPECT_EQ(viewer->fields().contractType, QStringLiteral("legal"));
    EXPECT_EQ(viewer->fields().workingDays, QStringLiteral("45"));
    // The fields are stored asynchronously through ProjectBloc, so the row is read only once that
    // bloc is idle.
    ASSERT_TRUE(TestAwait::idle(w.scope->holder<ProjectBloc>()));

    const ProjectEntity stored = *TestAwait::await(ProjectRepository(*w.provider).getProject(id));
    EXPECT_EQ(stored.contractType, QStringLiteral("legal"));
    EXPECT_EQ(stored.contractTerm, QStringLiteral("45"));
    // Nothing chose a day type, so the form's own starting value is stored.
    EXPECT_EQ(stored.contractDayType, QStringLiteral("calendar"));
    EXPECT_EQ(stored.contractAdditionalInfo, QStringLiteral("Без выходных"));
    // The prepayment box was left off, so no percentage reaches the row.
    EXPECT_FALSE(stored.contractPrepayment1.has_value());
    // One press makes one write: the version rises by exactly 1 and the row is marked as edited. A
    // second write would show here as version + 2.
    EXPECT_EQ(stored.version, version + 1);
    EXPECT_EQ(stored.isEdited, 1);
    // The project in memory must match the row, version included, since the page and a form opened
    // from it start from this object.
    const std::shared_ptr<ProjectEntity> shown = w.scope->holder<ProjectBloc>()->currentProject();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->contractType, QStringLiteral("legal"));
    EXPECT_EQ(shown->contractTerm, QStringLiteral("45"));
    EXPECT_EQ(shown->version, version + 1);

    // Sharing asks for a path again and shares; the button waits meanwhile.
    w.dialog->answer = w.dir.filePath(QStringLiteral("again.pdf"));
    viewer->shareButton()->click();
    // Checked before events run again, while the sharing is still under way.
    EXPECT_FALSE(viewer->shareButton()->isEnabled());
    ASSERT_TRUE(TestAwait::idle(w.scope->holder<ContractBloc>()));
    EXPECT_TRUE(viewer->shareButton()->isEnabled());
    // An ASSERT, because the next line would index an empty list.
    ASSERT_EQ(w.share->calls.size(), 1u);
    EXPECT_EQ(w.share->calls[0].paths, QStringList {w.dir.filePath(QStringLiteral("again.pdf"))});

    // The first pop closes the viewer, the second the form, which leads back to the same project
    // page.
    w.nav()->pop();
    w.nav()->pop();
    ASSERT_EQ(w.nav()->currentPage(), page);
    page->actionButton(QStringLiteral("contract"))->click();
    auto* again = w.waitForTop<ContractFormScreen>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->kind(), QStringLiteral("legal"));
    EXPECT_EQ(again->termField()->text(), QStringLiteral("45"));
}

TEST_F(ContractFormTest, ACancelledDialogShowsTheErrorAndKeepsTheForm)
{
    ContractFormScreen* form = openForm(projectOfKind(std::nullopt));
    // No answer stands for a dialog that the user cancelled.
    w.dialog->answer = std::nullopt;
    form->generateButton()->click();
    EXPECT_EQ(w.waitForSnack(), QStringLiteral("Ошибка генерации договора: Exception: Отменено пользователем"));
    // No viewer was pushed, so the form with its typed texts is still on top.
    EXPECT_EQ(w.nav()->currentPage(), form);
}

// Without a contractor in the company details the form asks first: filling them in
// opens the company details page and writes nothing; going on writes with blanks.
TEST_F(ContractFormTest, BlankCompanyDetailsAskBeforeWriting)
{
    // Replaces the settings that ContractWindow stored, which leaves the contractor blank.
    TestAwait::await(w.prefs.storage()->setSettings(SettingsEntity()));
    ContractFormScreen* form = openForm(projectOfKind(std::nullopt));
    // Empties the list of recorded questions, so that the count below covers only this form.
    MessageBox::takeAsked();
    // The answer has to be set before the press, as no user is there to give one. Confirm stands
    // for "Fill in" and Dismiss, further down, for "Continue without them".
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    form->generateButton()->click();
    ASSERT_NE(w.waitForTop<SettingsCompanyScreen>(), nullptr);
    const QList<MessageBox::Asked> asked = MessageBox::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("Company details are not filled in"));
    EXPECT_EQ(asked[0].buttons, (QStringList {QStringLiteral("Fill in"), QStringLiteral("Continue without them")}));
    // The save dialog records the title of each call; none means that no path was asked for and
    // nothing was written.
    EXPECT_TRUE(w.dialog->titles.isEmpty());

    w.nav()->pop();
    ASSERT_EQ(w.nav()->currentPage(), form);
    // The details page was left without filling anything in, so the next press asks again and
    // needs a new answer.
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    form->generateButton()->click();
    ASSERT_NE(w.waitForTop<ContractViewer>(), nullptr);
    // takeAsked() above removed the first question, so this one belongs to the second press.
    EXPECT_EQ(MessageBox::takeAsked().size(), 1);
    EXPECT_EQ(w.dialog->titles.size(), 1);
}

// The text of a written PDF, blanks folded.
QString pdfFileText(const QString& path)
{
    QPdfDocument doc;
    // A file that cannot be loaded gives an empty text.
    if (doc.load(path) != QPdfDocument::Error::None)
        return {};
    QString text;
    // The blank after each page keeps its last word from running into the first word of the next.
    for (int i = 0; i < doc.pageCount(); ++i)
        text += doc.getAllText(i).text() + QLatin1Char(' ');
    // Line breaks and runs of blanks become one blank, so a phrase is found even where the PDF
    // wraps it.
    return text.simplified();
}

// The last field belongs to its kind: the term agreement's date, the termination's
// reason and the contract's notes never turn up under another kind, the stored text
// opens under the kind it was stored with, and only the term agreement asks for its
// date to be printed.
TEST_F(ContractFormTest, EachKindKeepsItsOwnLastField)
{
    ContractFormScreen* form = openForm(projectOfKind(std::nullopt));
    form->additionalField()->setPlainText(QStringLiteral("Без выходных"));
    form->kindButton(QStringLiteral("amendment_term"))->click();
    EXPECT_TRUE(form->agreementDateField()->isVisible());
    EXPECT_FALSE(form->additionalField()->isVisible());
    // The notes typed above must not turn up as the agreement's date.
    EXPECT_TRUE(form->agreementDateField()->text().isEmpty());
    form->agreementDateField()->setText(QStringLiteral("20.12.2026"));
    EXPECT_EQ(form->requestFields().agreementDate, QStringLiteral("20.12.2026"));
    // One stored text serves both fields: the agreement's date under this kind, the notes under a
    // contract. The kind decides which of the two is sent.
    EXPECT_EQ(form->contractDetails().contractAdditionalInfo, QStringLiteral("20.12.2026"));

    // The termination offers no text of its own (its agreement would print it nowhere)
    // and leaves the stored one as it is.
    form->kindButton(QStringLiteral("termination"))->click();
    EXPECT_FALSE(form->agreementDateField()->isVisible());
    EXPECT_FALSE(form->additionalField()->isVisible());
    EXPECT_EQ(form->findChild<QPlainTextEdit*>(QStringLiteral("terminationReason")), nullptr);
    EXPECT_FALSE(form->requestFields().agreementDate.has_value());
    // The details carry the project's own text, not the date typed a moment ago under the other
    // kind.
    EXPECT_EQ(form->contractDetails().contractAdditionalInfo, form->project().contractAdditionalInfo);

    // Each field keeps its typed text while hidden, so switching back and forth loses neither the
    // date nor the notes.
    form->kindButton(QStringLiteral("amendment_term"))->click();
    EXPECT_EQ(form->agreementDateField()->text(), QStringLiteral("20.12.2026"));
    form->kindButton(QStringLiteral("legal"))->click();
    EXPECT_EQ(form->additionalField()->toPlainText(), QStringLiteral("Без выходных"));
    EXPECT_EQ(form->contractDetails().contractAdditionalInfo, QStringLiteral("Без выходных"));
    EXPECT_FALSE(form->requestFields().agreementDate.has_value());

    struct Stored {
        QString kind;
        int field; // 0 the notes, 1 the agreement's date, 2 none
    };
    for (const Stored& stored : {Stored {QStringLiteral("individual"), 0}, Stored {QStringLiteral("prepayment"), 0},
             Stored {QStringLiteral("legal"), 0}, Stored {QStringLiteral("amendment_term"), 1},
             Stored {QStringLiteral("termination"), 2}}) {
        ProjectEntity p = projectOfKind(stored.kind);
        // The same text for all five kinds, so that only the kind can decide which field shows it.
        p.contractAdditionalInfo = QStringLiteral("12.01.2027");
        ContractFormScreen* again = openForm(p);
        const QStringList shown = {again->additionalField()->toPlainText(), again->agreementDateField()->text()};
        // Field 0 is the notes and 1 the date. For a termination stored.field is 2, which matches
        // neither, so both must be empty.
        for (int field = 0; field < 2; ++field)
            EXPECT_EQ(shown[field], field == stored.field ? QStringLiteral("12.01.2027") : QString())
                << stored.kind.toStdString() << " " << field;
        // Holds for the termination too: although it shows the text nowhere, storing again must
        // not erase it.
        EXPECT_EQ(again->contractDetails().contractAdditionalInfo, QStringLiteral("12.01.2027"))
            << stored.kind.toStdString();
    }
}

// The term agreement written through the form carries the typed date, not today's.
TEST_F(ContractFormTest, TheTermAgreementIsDatedAsTyped)
{
    ProjectEntity p = projectOfKind(std::nullopt);
    // The agreement adds the extension to this term: 30 + 10 = 40 days, the number looked for in
    // the PDF.
    p.contractTerm = QStringLiteral("30");
    ContractFormScreen* form = openForm(p);
    form->kindButton(QStringLiteral("amendment_term"))->click();
    form->extensionField()->setText(QStringLiteral("10"));
    form->agreementDateField()->setText(QStringLiteral("20.12.2026"));
    form->generateButton()->click();
    auto* viewer = w.waitForTop<ContractViewer>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->fields().agreementDate, QStringLiteral("20.12.2026"));
    const QString text = pdfFileText(viewer->file());
    // The place is left as a blank line, with the typed date right after it; on failure only the
    // first 400 characters are printed.
    EXPECT_TRUE(text.contains(QStringLiteral("г. _________ 20.12.2026"))) << text.left(400).toStdString();
    EXPECT_FALSE(text.contains(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("в течение 40 календарных дней")));
}

// An extension that is not a whole number of days above 0 is refused under its field:
// nothing is asked, stored or written; a whole number goes on.
TEST_F(ContractFormTest, AnExtensionThatIsNoWholeNumberOfDaysIsRefused)
{
    ProjectEntity p = projectOfKind(std::nullopt);
    p.contractTerm = QStringLiteral("30");
    ContractFormScreen* form = openForm(p);
    form->kindButton(QStringLiteral("amendment_term"))->click();
    // "abc" and "десять" are no numbers, 0 and −5 lie below 1, and 1.5 is not whole. 3651 is whole
    // but above the upper limit, and 99999999999 does not even fit a 32-bit int.
    for (const QString& typed : {QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral("-5"),
             QStringLiteral("1.5"), QStringLiteral("десять"), QStringLiteral("3651"), QStringLiteral("99999999999")}) {
        form->extensionField()->setText(typed);
        form->generateButton()->click();
        QApplication::processEvents();
        EXPECT_TRUE(form->extensionError()->isVisible()) << typed.toStdString();
        EXPECT_EQ(form->extensionError()->text(), DayCountRule::refusal(*form->l10n()));
        // Compared only up to the first digit of the upper limit, so the way its thousands are
        // grouped does not matter.
        EXPECT_TRUE(
            form->extensionError()->text().startsWith(QStringLiteral("Enter a whole number of days from 1 to 3")));
        EXPECT_EQ(w.nav()->currentPage(), form);
        // The refusal comes before the save dialog, so no title has been recorded.
        EXPECT_TRUE(w.dialog->titles.isEmpty()) << typed.toStdString();
        // The project came without a kind, and storing would have set one; still having none shows
        // that nothing was stored.
        EXPECT_FALSE(w.scope->holder<ContractBloc>()->project->contractType.has_value()) << typed.toStdString();
    }
    // Typing again takes the line away.
    QTest::keyClick(form->extensionField(), Qt::Key_Backspace);
    EXPECT_FALSE(form->extensionError()->isVisible());

    // Blanks around the number are accepted and removed, so " 15 " goes out as "15" and the PDF
    // says 30 + 15 = 45 days.
    form->extensionField()->setText(QStringLiteral(" 15 "));
    form->generateButton()->click();
    auto* viewer = w.waitForTop<ContractViewer>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->fields().extensionDays, QStringLiteral("15"));
    EXPECT_TRUE(pdfFileText(viewer->file()).contains(QStringLiteral("в течение 45 календарных дней")));
}

TEST(ContractScreenshots, RenderFormAndViewer)
{
    TARVIK_SHOTS_OR_SKIP();
    const QString& folder = TestShots::folder();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        ContractWindow w;
        w.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        w.scope->language().setLanguage(look.languageCode());
        w.window->show();
        w.window->start(QStringLiteral("wizard"));
        ProjectEntity p = projectOfKind(QStringLiteral("prepayment"));
        p.clientPhone = QStringLiteral("+7 900 000-00-00");
        p.housing = QStringLiteral("корп. 2");
        auto* form = w.open(new ContractFormScreen(p));
        auto shoot = [&](const QString& name) {
            // The refused extension and the kind switches change the layout, so events run before
            // each grab.
            QApplication::processEvents();
            EXPECT_TRUE(w.window->grab().save(folder + QLatin1Char('/') + name + look.suffix()));
        };
        shoot(QStringLiteral("contract_form_prepayment"));
        form->kindButton(QStringLiteral("amendment_term"))->click();
        shoot(QStringLiteral("contract_form_amendment"));
        // A word in place of a number makes the press below show the refusal, which is the state
        // to be pictured.
        form->extensionField()->setText(QStringLiteral("десять"));
        form->agreementDateField()->setText(QStringLiteral("20.12.2026"));
        form->generateButton()->click();
        shoot(QStringLiteral("contract_form_amendment_refused"));
        form->extensionField()->setText(QStringLiteral("10"));
        form->kindButton(QStringLiteral("termination"))->click();
        shoot(QStringLiteral("contract_form_termination"));
        {
            // The question asked when the company details name no contractor.
            const auto loc = form->l10n();
            // ContractWindow stores a company title, so the form would not ask by itself; the box
            // is built directly. show() does not block as exec() would, and the unique_ptr deletes
            // the box at the end of this block.
            std::unique_ptr<QMessageBox> ask(MessageBox::questionDialog(form, loc->company_details_missing_title(),
                loc->company_details_fill(), loc->company_details_write_blank(), loc->company_details_missing_text()));
            ask->show();
            QApplication::processEvents();
            EXPECT_TRUE(ask->grab().save(folder + QStringLiteral("/company_details_missing") + look.suffix()));
        }
        // Back to an ordinary contract, so that this press goes through to the viewer.
        form->kindButton(QStringLiteral("individual"))->click();
        form->generateButton()->click();
        auto* viewer = w.waitForTop<ContractViewer>();
        ASSERT_NE(viewer, nullptr);
        // The viewer opens before its PDF is loaded, so the picture waits for the document to be
        // ready, at most 5 s.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return viewer->mode() == DocumentViewerPage::Mode::Document && viewer->document()
                    && viewer->document()->status() == QPdfDocument::Status::Ready;
            },
            5000));
        shoot(QStringLiteral("contract_viewer"));
    });
}

} // namespace
