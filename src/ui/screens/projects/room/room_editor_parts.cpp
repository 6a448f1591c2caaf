#include "ui/screens/projects/room/room_editor_parts.h"

#include "l10n/app_localizations.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace RoomEditorParts {

namespace {

PlanPhotoButtonFactory& planPhotoFactory()
{
    static PlanPhotoButtonFactory factory;
    return factory;
}

ComplexListFactory& complexFactory()
{
    static ComplexListFactory factory;
    return factory;
}

} // namespace

void setPlanPhotoButtonFactory(PlanPhotoButtonFactory factory)
{
    planPhotoFactory() = std::move(factory);
}

void setComplexListFactory(ComplexListFactory factory)
{
    complexFactory() = std::move(factory);
}

QWidget* makePlanPhotoButton(QWidget* parent, SketchCallback onSketch)
{
    if (planPhotoFactory())
        return planPhotoFactory()(parent, std::move(onSketch));
    // The plan-photo import is not part of the program yet.
    auto* button
        = new QPushButton(QStringLiteral("📷  ") + currentAppLocalizations(parent)->plan_photo_recognize(), parent);
    button->setObjectName(QStringLiteral("planPhotoImport"));
    button->setFixedHeight(44);
    button->setEnabled(false);
    return button;
}

QWidget* makeComplexList(std::shared_ptr<RoomEditBloc> bloc, QWidget* parent)
{
    if (complexFactory())
        return complexFactory()(std::move(bloc), parent);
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

} // namespace RoomEditorParts
