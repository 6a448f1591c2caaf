/*
 * Runs the wall-based editor as one awaited call that takes room sizes and perhaps an outline, and
 * returns the first outline in the bloc's list afterwards, or nothing. editOutline() posts a
 * draft, waits for the refresh state, pushes the page and reads the list when the page has closed.
 * registerOutlineEditors() puts this editor and the outline list's factory in the service locator.
 */
#include "ui/screens/projects/room/complex/wall_shape_editor.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "injection/app_container.h"
#include "injection/service_locator.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/room/complex/room_data_complex_edit_widget.h"
#include "ui/screens/projects/room/complex/room_data_complex_widget.h"
#include "ui/screens/projects/room/room_editor_parts.h"
#include "ui/widgets/page.h"
#include "ui/widgets/snack_bar.h"

#include <QCoroSignal>
#include <QPointer>

#include <chrono>

QCoro::Task<std::optional<ComplexEntity>> WallShapeEditor::editOutline(
    QWidget* context, double length, double width, double height, std::optional<ComplexEntity> outline)
{
    // The widget may be destroyed while the coroutine waits, so it is tested again before the
    // error is shown on it.
    QPointer<QWidget> anchor(context);
    AppScope* scope = AppScope::of(context);
    Navigator* nav = Navigator::of(context);
    if (!scope || !nav)
        co_return std::nullopt;
    // A holder of its own for this one opening, over an unsaved room.
    std::shared_ptr<RoomEditBloc> bloc = scope->container().locator().get<RoomEditBloc>();
    const bool hadOutline = outline.has_value();
    RoomEditDraftInitEvent draft;
    draft.length = length;
    draft.width = width;
    draft.height = height;
    draft.sketch = outline;
    bloc->add(draft);
    const std::chrono::seconds wait(10);
    // The state is tested before waiting, so a refresh already reached needs no signal. Other
    // states go round again with a fresh ten seconds.
    while (!std::holds_alternative<RoomEditRefreshState>(bloc->state())) {
        const auto changed = co_await qCoro(bloc.get(), &StateHolder::changed, wait);
        if (!changed) {
            if (anchor)
                SnackBar::showError(anchor, currentAppLocalizations(anchor)->calc_error());
            co_return std::nullopt;
        }
    }
    QPointer<Navigator> navigator(nav);
    if (!navigator)
        co_return std::nullopt;
    // Index 0 opens the outline passed in with the draft; no index starts a new one.
    auto* page = new RoomDataComplexEditWidget(hadOutline ? std::optional<int>(0) : std::nullopt, bloc);
    co_await navigator->pushForResult(page);
    const HeldList<ComplexEntity>& list = bloc->complexes();
    if (list && !list->isEmpty())
        co_return list->first();
    co_return std::nullopt;
}

void registerOutlineEditors(ServiceLocator& locator)
{
    std::shared_ptr<RoomEditorParts::Factories> factories;
    // Factories registered earlier are kept and only complexList is replaced.
    if (locator.isRegistered<RoomEditorParts::Factories>()) {
        factories = locator.get<RoomEditorParts::Factories>();
    } else {
        factories = std::make_shared<RoomEditorParts::Factories>();
        locator.registerInstance<RoomEditorParts::Factories>(factories);
    }
    factories->complexList
        = [](std::shared_ptr<RoomEditBloc> bloc, QWidget* parent) { return new RoomDataComplexWidget(bloc, parent); };
    // An editor registered before this call stays in place.
    if (!locator.isRegistered<RoomShapeEditor>())
        locator.registerInstance<RoomShapeEditor>(std::make_shared<WallShapeEditor>());
}
