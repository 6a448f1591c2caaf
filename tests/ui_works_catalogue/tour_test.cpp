// The catalogue pages' guided tour: offered until it has been finished or skipped.
#include "catalogue_screens.h"

#include "fresh_preferences.h"
#include "ui/screens/settings_works/catalogue_tour.h"
#include "ui/widgets/page.h"

#include <QPushButton>

namespace {

TEST(CatalogueTourOffer, ShownUntilSkippedAndNeverWithoutTargets)
{
    FreshPreferences preferences;
    auto storage = preferences.storage();
    Page page;
    page.resize(400, 600);
    page.show();
    QWidget* target = new QWidget(&page);
    target->setGeometry(10, 10, 50, 50);
    target->show(); // a child made after its page was shown stays hidden until shown
    const auto targets = [target] {
        return QList<TourTarget> {TourTarget {QStringLiteral("AddButton"), target, QStringLiteral("t")}};
    };

    // No targets this visit: nothing, and the flag stays unset.
    bool asked = false;
    TestAwait::await(CatalogueTour::offer(&page, storage, PreferenceKeys::tutorialWorksShown, [&asked] {
        asked = true;
        return QList<TourTarget> {};
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked; }, 5000));
    EXPECT_FALSE(page.findChild<TourOverlay*>());

    TestAwait::await(CatalogueTour::offer(&page, storage, PreferenceKeys::tutorialWorksShown, targets));
    TourOverlay* tour = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            tour = page.findChild<TourOverlay*>();
            return tour && tour->isVisible();
        },
        5000));
    tour->skipButton()->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return TestAwait::await(storage->get(PreferenceKeys::tutorialWorksShown)).value_or(false); }, 5000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Once skipped it is not offered again: nothing is even scheduled.
    TestAwait::await(CatalogueTour::offer(&page, storage, PreferenceKeys::tutorialWorksShown, targets));
    EXPECT_FALSE(page.findChild<TourOverlay*>());
}

} // namespace
