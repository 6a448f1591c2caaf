#include "ui/screens/projects/room/room_editor_parts.h"

#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace RoomEditorParts {

namespace {

// Holds one part. The part is made on the slot's first show, when the window (and
// with it the scope whose container holds the factories) is known.
class PartSlot : public QWidget {
public:
    using Make = std::function<QWidget*(QWidget* parent, const Factories* factories)>;

    PartSlot(Make make, QWidget* parent)
        : QWidget(parent)
        , m_make(std::move(make))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // Already inside a scoped window: the part is made at once.
        if (AppScope::of(this))
            fill();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        fill();
    }

private:
    void fill()
    {
        if (!m_make)
            return;
        const Make make = std::exchange(m_make, {});
        std::shared_ptr<Factories> factories;
        if (AppScope* scope = AppScope::of(this)) {
            ServiceLocator& locator = scope->container().locator();
            if (locator.isRegistered<Factories>())
                factories = locator.get<Factories>();
        }
        layout()->addWidget(make(this, factories.get()));
    }

    Make m_make;
};

QWidget* planPhotoStandIn(QWidget* parent)
{
    // The plan-photo import is not part of the program yet.
    auto* button
        = new QPushButton(QStringLiteral("📷  ") + currentAppLocalizations(parent)->plan_photo_recognize(), parent);
    button->setObjectName(QStringLiteral("planPhotoImport"));
    button->setFixedHeight(44);
    button->setEnabled(false);
    return button;
}

QWidget* complexListStandIn(QWidget* parent)
{
    // The outline list is not part of the program yet.
    QVBoxLayout* inner = nullptr;
    QFrame* card = FormKit::card(parent, &inner, 12);
    card->setObjectName(QStringLiteral("roomDataComplex"));
    auto* text = new QLabel(currentAppLocalizations(parent)->complex(), card);
    text->setAlignment(Qt::AlignCenter);
    text->setMinimumHeight(80);
    inner->addWidget(text);
    return card;
}

} // namespace

QWidget* makePlanPhotoButton(QWidget* parent, SketchCallback onSketch)
{
    return new PartSlot(
        [onSketch = std::move(onSketch)](QWidget* slot, const Factories* factories) {
            if (factories && factories->planPhotoButton)
                return factories->planPhotoButton(slot, onSketch);
            return planPhotoStandIn(slot);
        },
        parent);
}

QWidget* makeComplexList(std::shared_ptr<RoomEditBloc> bloc, QWidget* parent)
{
    return new PartSlot(
        [bloc = std::move(bloc)](QWidget* slot, const Factories* factories) {
            if (factories && factories->complexList)
                return factories->complexList(bloc, slot);
            return complexListStandIn(slot);
        },
        parent);
}

} // namespace RoomEditorParts
