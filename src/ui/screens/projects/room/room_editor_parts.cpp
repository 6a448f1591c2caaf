#include "ui/screens/projects/room/room_editor_parts.h"

#include "injection/app_container.h"
#include "ui/app_scope.h"

#include <QShowEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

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
        if (QWidget* part = make(this, factories.get()))
            layout()->addWidget(part);
    }

    Make m_make;
};

} // namespace

QWidget* makePlanPhotoButton(QWidget* parent, SketchCallback onSketch)
{
    return new PartSlot(
        [onSketch = std::move(onSketch)](QWidget* slot, const Factories* factories) {
            return factories && factories->planPhotoButton ? factories->planPhotoButton(slot, onSketch) : nullptr;
        },
        parent);
}

QWidget* makeComplexList(std::shared_ptr<RoomEditBloc> bloc, QWidget* parent)
{
    return new PartSlot(
        [bloc = std::move(bloc)](QWidget* slot, const Factories* factories) {
            return factories && factories->complexList ? factories->complexList(bloc, slot) : nullptr;
        },
        parent);
}

} // namespace RoomEditorParts
