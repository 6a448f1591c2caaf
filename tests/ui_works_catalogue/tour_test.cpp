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
    const auto targets = [target] {
        return QList<TourTarget> {TourTarget {QStringLiteral("AddButton"), target, QStringLiteral("t")}};
    };

    // No targets this visit: nothing, and the flag stays unset.
    TestAwait::await(
        CatalogueTour::offer(&page, storage, PreferenceKeys::tutorialWorksShown, [] { return QList<TourTarget> {}; }));
    EXPECT_FALSE(page.findChild<TourOverlay*>());

    TestAwait::await(CatalogueTour::offer(&page, storage, PreferenceKeys::tutorialWorksShown, targets));
    TourOverlay* tour = page.findChild<TourOverlay*>();
    ASSERT_TRUE(tour);
    tour->skipButton()->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return TestAwait::await(storage->get(PreferenceKeys::tutorialWorksShown)).value_or(false); }, 5000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    TestAwait::await(CatalogueTour::offer(&page, storage, PreferenceKeys::tutorialWorksShown, targets));
    EXPECT_FALSE(page.findChild<TourOverlay*>());
}

} // namespace
