/*
 * Tests how an estimate is sent and how a work is edited, from the widgets to the events they
 * send. The window's `estimate` stands in for the holder: a screen submits, the test polls until
 * the event is recorded, then emits the answering state itself and looks at the page, the snack
 * bar or the alert. One test registers a real EstimateBloc instead and exports files through a
 * queued save dialog. Alerts gather in MessageBox until takeAsked() empties them, so older ones
 * are drained before a step whose alerts are counted.
 */
#include "contractor_prompt_check.h"
#include "estimate_fakes.h"
#include "loop_check.h"
#include "test_shots.h"

#include "constants/constants.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/pdf/pdf_flow.h"
#include "core/helpers/room_geometry.h"
#include "core/services/clock.h"
#include "core/services/save_dialog.h"
#include "domain/entities/hole_entity.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "l10n/app_localizations.h"
#include "ui/screens/estimate/estimate_send.h"
#include "ui/screens/estimate/estimate_viewer.h"
#include "ui/screens/estimate/project_estimate_screen.h"
#include "ui/screens/estimate/work_dialog.h"
#include "ui/screens/reworks/rework_send.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class EstimateDialogsTest : public ::testing::Test {
protected:
    // The projects page lies under everything the tests push, so closing a viewer or dialog leaves
    // a page to return to.
    void SetUp() override
    {
        w.window->show();
        w.window->start(QStringLiteral("projects"));
    }

    // Pushes the send screen directly, without the estimate page, so the project needs no database
    // row. Queued events are handled before the screen is returned.
    EstimateSend* openSend(std::shared_ptr<ProjectEntity> project)
    {
        auto* send = new EstimateSend(std::move(project), false, true);
        w.nav()->push(send);
        QCoreApplication::processEvents();
        return send;
    }

    // The text of the newest snack bar.
    QString lastSnack() const
    {
        const auto bars = w.window->findChildren<QLabel*>(QStringLiteral("snackBar"));
        return bars.isEmpty() ? QString() : bars.last()->text();
    }

    EstimateWindow w;
};

// A project in memory with no contract number and "0" for its contract date. Both count as not
// set, so the send screen falls back to the id, "42", and to the creation date, "09.11.2025".
std::shared_ptr<ProjectEntity> project42()
{
    auto project = std::make_shared<ProjectEntity>(ProjectBloc::blankProject());
    project->id = 42;
    project->dateCreate = DateTimeValue::fromQDateTime(QDateTime(QDate(2025, 11, 9), QTime(15, 30)));
    project->contractNum = std::nullopt;
    project->contractDate = QStringLiteral("0");
    return project;
}

TEST_F(EstimateDialogsTest, SendScreenOpensWithTheProjectsNumberAndDateAndReadsTheTax)
{
    EstimateSend* send = openSend(project42());
    EXPECT_EQ(send->contractNumberField()->text(), QStringLiteral("42"));
    EXPECT_EQ(send->contractDateField()->text(), QStringLiteral("09.11.2025"));
    EXPECT_EQ(send->format(), QStringLiteral("pdf"));
    EXPECT_TRUE(send->withMaterialsSwitch()->isChecked());
    // Hidden rows keep their values.
    EXPECT_TRUE(send->taxRows()->isHidden());
    EXPECT_FALSE(send->splitRow()->isHidden());
    EXPECT_EQ(send->splitLabel()->text(), currentAppLocalizations(send)->split_by_stages());
    send->withMaterialsSwitch()->setChecked(false);
    EXPECT_TRUE(send->splitRow()->isHidden());

    struct Case {
        QString typed;
        double read;
    };
    // A comma and a point both work as the decimal sign, and text that is no number reads as 0.
    // The values can be compared exactly because 7.5 and 12.5 have exact binary forms.
    for (const Case& c : QList<Case> {{QStringLiteral("7,5"), 7.5}, {QStringLiteral("12.5"), 12.5},
             {QStringLiteral("abc"), 0.0}, {QString(), 0.0}})
        EXPECT_EQ(EstimateSend::readTaxPercent(c.typed), c.read) << c.typed.toStdString();

    // A spreadsheet is exported at once with the typed options.
    send->taxSwitch()->setChecked(true);
    EXPECT_FALSE(send->taxRows()->isHidden());
    send->taxField()->setText(QStringLiteral("7,5"));
    send->setFormat(QStringLiteral("excel"));
    send->submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.estimate->sent<EstimateGenerateEvent>().isEmpty(); }, 5000));
    const EstimateGenerateEvent excel = w.estimate->sent<EstimateGenerateEvent>().last();
    EXPECT_EQ(excel.format, QStringLiteral("excel"));
    EXPECT_EQ(excel.taxPercent, 7.5);
    EXPECT_TRUE(excel.includeTax);
    EXPECT_FALSE(excel.withMaterials);
    // Switching materials off hid the split row, yet its value still goes out as true.
    EXPECT_TRUE(excel.isStep);
    EXPECT_EQ(w.nav()->currentPage(), send);
    // The contract data went to the project holder's save and the estimate's.
    EXPECT_EQ(w.estimate->sent<EstimateProjectSave>().last().project.contractDate, QStringLiteral("09.11.2025"));
    EXPECT_EQ(w.estimate->sent<EstimateProjectSave>().last().project.contractNum, QStringLiteral("42"));

    // A spreadsheet failure shows the alert on the send screen.
    MessageBox::takeAsked();
    // The alert is recorded by the time emitState() returns, so nothing is awaited. takeAsked()
    // above dropped earlier boxes, which lets the count of one be exact.
    w.estimate->emitState(EstimateErrorState {QStringLiteral("disk full")});
    const QList<MessageBox::Asked> asked = MessageBox::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().title, currentAppLocalizations(send)->calc_error());
    EXPECT_EQ(asked.first().text, QStringLiteral("disk full"));

    // A written spreadsheet says where it is; a failed hand-on is a plain notice.
    const QString xlsx = QDir::temp().filePath(QStringLiteral("estimate.xlsx"));
    w.estimate->emitState(EstimateGeneratedState {xlsx});
    EXPECT_EQ(lastSnack(), currentAppLocalizations(send)->document_saved_to(QDir::toNativeSeparators(xlsx)));
    w.estimate->emitState(EstimateShareFailedState {xlsx, QStringLiteral("no opener")});
    const QList<MessageBox::Asked> notices = MessageBox::takeAsked();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().title, currentAppLocalizations(send)->document_open_failed_title());
}

TEST_F(EstimateDialogsTest, TheDatePickerIsRussianWithinItsRangeAndWritesThePickedDate)
{
    EstimateSend* send = openSend(project42());
    // The field already reads 09.11.2025 from the project, but that does not count as a pick: the
    // calendar still opens on today's date.
    send->openDatePicker();
    QCalendarWidget* calendar = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (calendar = send->findChild<QCalendarWidget*>(QStringLiteral("datePicker"))); }, 5000));
    EXPECT_EQ(calendar->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2040, 1, 1));
    EXPECT_EQ(calendar->locale().language(), QLocale::Russian);
    // Nothing picked yet: the calendar opens on the container's pinned today.
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 9));
    calendar->setSelectedDate(QDate(2026, 2, 3));
    // The calendar has to be a direct child of the dialog for this cast to work; accepting the
    // dialog stands for the user's confirmation.
    qobject_cast<QDialog*>(calendar->parentWidget())->accept();
    EXPECT_EQ(send->contractDateField()->text(), QStringLiteral("03.02.2026"));
}

// Plays the holder's side by hand: generated, hand-on failed, error and cancelled are emitted in
// turn, and the viewer must follow each one.
TEST_F(EstimateDialogsTest, PdfOpensTheViewerWhichShowsTheFileAnErrorOrClosesOnCancel)
{
    EstimateSend* send = openSend(project42());
    send->submit();
    auto* viewer = qobject_cast<EstimateViewer*>(w.nav()->currentPage());
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.estimate->sent<EstimateGenerateEvent>().isEmpty(); }, 5000));
    EXPECT_EQ(w.estimate->sent<EstimateGenerateEvent>().last().format, QStringLiteral("pdf"));
    EXPECT_TRUE(viewer->options().withMaterials);
    EXPECT_TRUE(viewer->options().isStep);
    EXPECT_EQ(viewer->mode(), DocumentViewerPage::Mode::Loading);

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("estimate.pdf"));
    {
        // Both objects end with this block, the painter first, which finishes the file before the
        // viewer is told to load it.
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("Смета"));
    }
    w.estimate->emitState(EstimateGeneratedState {pdf});
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->mode() == DocumentViewerPage::Mode::Document; }, 5000));
    EXPECT_EQ(viewer->document()->pageCount(), 1);
    // Where the file was saved is said; a failed hand-on after that is a notice of its
    // own and the document stays shown.
    EXPECT_EQ(lastSnack(), currentAppLocalizations(viewer)->document_saved_to(QDir::toNativeSeparators(pdf)));
    MessageBox::takeAsked();
    w.estimate->emitState(EstimateShareFailedState {pdf, QStringLiteral("no opener")});
    const QList<MessageBox::Asked> notices = MessageBox::takeAsked();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().title, currentAppLocalizations(viewer)->document_open_failed_title());
    EXPECT_TRUE(notices.first().text.contains(QDir::toNativeSeparators(pdf)));
    // The notice names the saved path but keeps the holder's raw reason out of its text.
    EXPECT_FALSE(notices.first().text.contains(QStringLiteral("no opener")));
    EXPECT_EQ(viewer->mode(), DocumentViewerPage::Mode::Document);

    // A later failure shows the error view; its button closes the viewer.
    w.estimate->emitState(EstimateErrorState {QStringLiteral("no room")});
    EXPECT_EQ(viewer->errorText(), QStringLiteral("no room"));
    viewer->backButton()->click();
    EXPECT_EQ(w.nav()->currentPage(), send);

    // A cancelled save dialog closes the viewer and leaves the send screen open.
    send->submit();
    viewer = qobject_cast<EstimateViewer*>(w.nav()->currentPage());
    ASSERT_NE(viewer, nullptr);
    // The recorder still holds the first request, so the second one is awaited by a count of 2
    // before the cancellation is emitted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.estimate->sent<EstimateGenerateEvent>().size() == 2; }, 5000));
    w.estimate->emitState(EstimateGenerationCancelledState {});
    EXPECT_EQ(w.nav()->currentPage(), send);
}

// Checks countFor() against a table first, then drives one dialog: filling the count, a save
// refused for an unreadable price, and a save that goes through.
TEST_F(EstimateDialogsTest, WorkDialogFillsTheCountFromTheRoomAndSendsTheTypedValues)
{
    RoomEntity room;
    room.id = 1;
    room.length = 5;
    room.width = 4;
    room.height = 2.8;
    RoomGeometry::applySimpleDimensions(room);
    HoleEntity window;
    window.type = 0;
    window.width = 1.5;
    window.height = 1.4;
    window.length = 0.2;
    HoleEntity door;
    door.type = 1;
    door.doorType = 0;
    door.width = 0.8;
    door.height = 2.0;
    door.length = 0.2;
    // The openings come off the wall area: 2 × (5 + 4) × 2.8 = 50.4, less 1.5 × 1.4 = 2.1 for the
    // window and 0.8 × 2.0 = 1.6 for the door, leaves the 46.7 expected below.
    RoomGeometry::applyHoles(room, {window, door});

    struct Case {
        qint64 surface;
        int measurement;
        std::optional<double> count;
    };
    // The other counts agree with the sizes above too: the door gives 2 × 2.0 + 0.8 = 4.8, the
    // ceiling 5 × 4 = 20, and 35.2 is twice the perimeter of 18 less the door's 0.8.
    const QList<Case> cases {
        {1, 0, 35.2}, // walls by linear metre
        {1, 1, 46.7}, // walls by square metre
        {3, 0, 4.8}, // doors by linear metre
        {3, 2, 1.0}, // doors by piece
        {2, 2, 1.0}, // floor by piece
        {0, 1, 20.0}, // ceiling by square metre (also a catalogue heading)
        {1, 3, std::nullopt}, // man-hour: unchanged
        {7, 1, std::nullopt}, // no surface rule
    };
    for (const Case& c : cases) {
        const std::optional<double> count = WorkDialog::countFor(room, c.surface, c.measurement);
        // Compared first and fatally, so that c.count surely has a value when it is dereferenced
        // below.
        ASSERT_EQ(count.has_value(), c.count.has_value()) << c.surface << "/" << c.measurement;
        if (count) {
            EXPECT_NEAR(*count, *c.count, 1e-9) << c.surface << "/" << c.measurement;
        }
    }

    ApplicabilityEntity walls;
    walls.applicability = 1;
    walls.applicability_uuid = WorkEntity::builtInSectionUuids().at(1);
    WorkEntity work;
    work.id = 7;
    work.title = QStringLiteral("Покраска стен");
    work.measurement = 3;
    work.count = 2;
    work.price = 1500;
    auto* dialog = new WorkDialog(room, walls, work);
    w.nav()->push(dialog);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->priceField()->text(), NumberHelper::formatter().format(1500));
    EXPECT_FALSE(dialog->titleField()->isEnabled());
    // Measurement 1 gives the square metres of the walls, 46.7 as in the table.
    dialog->updateCount(1);
    EXPECT_EQ(dialog->countField()->text(), NumberHelper::formatter().format(46.7));

    // Unreadable: nothing sent, the dialog stays with a notice.
    dialog->priceField()->setText(QStringLiteral("abc"));
    dialog->save();
    EXPECT_EQ(w.nav()->currentPage(), dialog);
    EXPECT_EQ(w.window->findChild<QLabel*>(QStringLiteral("snackBar"))->text(),
        currentAppLocalizations(dialog)->calc_error());
    // A cleared count sends 0; the shown price reads back as shown.
    dialog->priceField()->setText(NumberHelper::formatter().format(1234.5));
    // The price is readable again by now, so only the empty count is tested: it is taken as 0,
    // while the unreadable price stopped the save.
    dialog->countField()->clear();
    dialog->save();
    // The dialog has left the stack and may be deleted, so only its address is compared.
    EXPECT_NE(w.nav()->currentPage(), dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.estimate->sent<EstimateWorkEditEvent>().isEmpty(); }, 5000));
    const EstimateWorkEditEvent sent = w.estimate->sent<EstimateWorkEditEvent>().last();
    EXPECT_EQ(sent.count, 0.0);
    EXPECT_EQ(sent.price, 1234.5);
    // updateCount(1) refilled the count field only; the work keeps its own unit, 3.
    EXPECT_EQ(sent.work.measurement, 3);
}

// Reads back what the formatter writes, so the grouping and decimal signs of each listed language
// have to be understood, as in 1234567.89. The language is set before updateFormat(), so that the
// shared formatter follows it.
TEST(WorkDialogNumbers, ShownNumbersReadBackInEveryInterfaceLanguage)
{
    for (const char* language : {"ru", "en", "de", "uk"}) {
        setLanguageShortening(QString::fromLatin1(language));
        NumberHelper::updateFormat();
        for (double value : {0.0, 12.5, 1000.0, 1234567.89}) {
            const std::optional<double> read = WorkDialog::readNumber(NumberHelper::formatter().format(value));
            ASSERT_TRUE(read.has_value()) << language << " " << value;
            EXPECT_NEAR(*read, value, 1e-9) << language;
        }
        // Checked only where the comma groups thousands; where it is the decimal sign this text
        // does not mean 1000.
        if (NumberHelper::formatter().locale().groupSeparator() == QLatin1String(",")) {
            EXPECT_EQ(WorkDialog::readNumber(QStringLiteral("1,000.00")), 1000.0) << language;
        }
        EXPECT_FALSE(WorkDialog::readNumber(QStringLiteral("abc")).has_value());
    }
    // The language and the formatter outlive this test, so later ones get Russian back.
    setLanguageShortening(QStringLiteral("ru"));
    NumberHelper::updateFormat();
}

} // namespace

namespace {

// Runs the real holder over the database through three sends: a PDF seen in the viewer, a
// spreadsheet, and a PDF that is cancelled because the dialog has no answer left.
TEST_F(EstimateDialogsTest, TheEstimateIsSentAsPdfSeenInTheViewerAndAsSpreadsheet)
{
    Pdf::Fonts::setFolder(QStringLiteral(TARVIK_FONTS_DIR));
    QTemporaryDir folder;
    auto dialog = std::make_shared<FakeSaveDialog>();
    // Taken in order, one for each send. The first has its extension; the second does not, and the
    // export is expected to write estimate.xlsx.
    dialog->queued = {folder.filePath(QStringLiteral("estimate.pdf")), folder.filePath(QStringLiteral("estimate"))};
    auto share = std::make_shared<FakeShareSheet>();
    std::shared_ptr<PreferenceStorage> preferences = w.prefs.storage();
    UserEntity user;
    user.id = 1;
    user.name = QStringLiteral("Анна");
    TestAwait::await(preferences->setUser(user));
    EstimateBloc::ExportServices services {
        dialog, share, preferences, folder.path(), std::make_shared<SystemClock>(), nullptr};
    std::shared_ptr<EstimateBloc> real = makeStateHolder<EstimateBloc>(*w.provider, services);
    // Registered before the estimate page is opened, so the pages get this holder. The factory
    // returns the same object each time, which lets them share one state.
    w.container->locator().registerFactory<EstimateBloc>([real](ServiceLocator&) { return real; });

    const qint64 id = w.projectWith(10, 0);
    const qint64 room = w.addRoom(id, QStringLiteral("Кухня"), 12);
    w.addWork(room, QStringLiteral("Штукатурка"), 2, 500);
    w.addMaterial(room, QStringLiteral("Гипс"), 450, 2.3);
    auto* estimate = qobject_cast<ProjectEstimateScreen*>(w.nav()->pushNamed(
        QStringLiteral("projects/detail/estimate"), QVariantMap {{QStringLiteral("projectId"), id}}));
    ASSERT_NE(estimate, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !estimate->isLoading(); }, 5000));
    estimate->sendButton()->click();
    EXPECT_EQ(w.sink->events.last(), QStringLiteral("estimate_export: project_id=%1, format=send").arg(id));
    auto* send = qobject_cast<EstimateSend*>(w.nav()->currentPage());
    ASSERT_NE(send, nullptr);

    send->submit();
    auto* viewer = qobject_cast<EstimateViewer*>(w.nav()->currentPage());
    ASSERT_NE(viewer, nullptr);
    // Waits for loading to end either way, so a failed export is reported with its error text at
    // once and not after the full 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->mode() != DocumentViewerPage::Mode::Loading; }, 20000));
    ASSERT_EQ(viewer->mode(), DocumentViewerPage::Mode::Document) << viewer->errorText().toStdString();
    EXPECT_GE(viewer->document()->pageCount(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return share->calls.size() == 1; }, 5000));
    if (const QString& shots = TestShots::folder(); !shots.isEmpty()) {
        // The viewer renders its pages in the background: wait until text shows.
        auto* view = viewer->findChild<QPdfView*>();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Looks at every second pixel both ways; a grey value under 100 is taken for text,
                // as an empty page is light.
                const QImage shown = view->viewport()->grab().toImage();
                for (int y = 0; y < shown.height(); y += 2)
                    for (int x = 0; x < shown.width(); x += 2)
                        if (qGray(shown.pixel(x, y)) < 100)
                            return true;
                return false;
            },
            5000));
        w.window->grab().save(shots + QStringLiteral("/estimate_viewer_real.png"));
    }
    w.nav()->pop();

    send->setFormat(QStringLiteral("excel"));
    send->submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return share->calls.size() == 2; }, 20000));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("estimate.xlsx"))));
    EXPECT_EQ(w.nav()->currentPage(), send);

    // Nothing more to answer: the next PDF is cancelled and its viewer closes.
    send->setFormat(QStringLiteral("pdf"));
    send->submit();
    // submit() puts a viewer on top first, so finding `send` current again means that viewer has
    // closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.nav()->currentPage() == send; }, 20000));
    // The container keeps the holder beyond this test's local folder, so its work has to end
    // before the folder is removed.
    EXPECT_TRUE(TestAwait::idleWithin(20000, real));
}

TEST_F(EstimateDialogsTest, SendingAsksAboutAMissingContractor)
{
    EstimateSend* send = openSend(project42());
    send->setFormat(QStringLiteral("excel"));
    expectAskedAboutTheContractor(
        w, send, [&] { send->submit(); }, [&] { return !w.estimate->sent<EstimateGenerateEvent>().isEmpty(); });
}

} // namespace

// The tax the estimate was last sent with is where every send screen starts; before
// any, the tax is off at 0 %.
TEST_F(EstimateDialogsTest, EverySendScreenStartsFromTheEstimatesLastTax)
{
    // Opened before anything is sent, this screen shows the starting values. It then sends 20 %
    // and stays on the stack under the later screens.
    EstimateSend* first = openSend(project42());
    EXPECT_FALSE(first->taxSwitch()->isChecked());
    EXPECT_EQ(first->taxField()->text(), QStringLiteral("0"));
    first->taxSwitch()->setChecked(true);
    first->taxField()->setText(QStringLiteral("20"));
    first->setFormat(QStringLiteral("excel"));
    first->submit();
    // The later screens start from the tax of the last sent estimate, so they are made after the
    // event has gone out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.estimate->sent<EstimateGenerateEvent>().isEmpty(); }, 5000));

    // The same three widgets from two screen classes, so one loop can check both.
    struct Shown {
        QCheckBox* include;
        QLineEdit* percent;
        QCheckBox* included;
    };
    auto* estimate = openSend(project42());
    auto* rework = new ReworkSend;
    w.nav()->push(rework);
    QCoreApplication::processEvents();
    const std::pair<const char*, Shown> screens[] = {
        {"estimate", {estimate->taxSwitch(), estimate->taxField(), estimate->taxIncludedSwitch()}},
        {"rework", {rework->taxSwitch(), rework->taxField(), rework->taxIncludedSwitch()}},
    };
    for (const auto& [name, shown] : screens) {
        EXPECT_TRUE(shown.include->isChecked()) << name;
        EXPECT_EQ(shown.percent->text(), QStringLiteral("20")) << name;
        // The first screen left this switch alone, so it has to be off on the later ones too.
        EXPECT_FALSE(shown.included->isChecked()) << name;
    }
}
