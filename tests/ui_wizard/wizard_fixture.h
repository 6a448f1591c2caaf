/*
 * Gives the wizard tests a window with a replaceable outline editor and a single call that opens
 * the wizard ready for use. The editor is registered in the constructor, before any page opens,
 * and a test steers it through its shared pointer. Opening returns once the sections have loaded.
 */
#pragma once

#include "projects_window.h"

#include "constants/constants.h"
#include "core/services/interface_language.h"
#include "core/services/room_shape_editor.h"
#include "cubit/wizard/wizard_cubit.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ui/router/navigator.h"
#include "ui/screens/onboarding/wizard_screen.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

// Answers every opening with the outline the test set, and records what it was given.
struct FakeShapeEditor : RoomShapeEditor {
    std::optional<ComplexEntity> answer;
    struct Call {
        double length;
        double width;
        double height;
        bool hadOutline;
    };
    QList<Call> calls;
    QCoro::Task<std::optional<ComplexEntity>> editOutline(
        QWidget*, double length, double width, double height, std::optional<ComplexEntity> outline) override
    {
        calls.push_back({length, width, height, outline.has_value()});
        // With no answer set the outline comes back as it was given, so an editor opened without
        // one returns nothing, as if nothing had been drawn.
        std::optional<ComplexEntity> copy = answer ? answer : outline;
        co_return copy;
    }
};

// The project screens' window (with the wizard's holder over the same database) in
// the Russian interface, optionally with a shape editor.
struct WizardWindow : ProjectsWindow {
    std::shared_ptr<FakeShapeEditor> shapes = std::make_shared<FakeShapeEditor>();

    explicit WizardWindow(bool withShapeEditor = false)
    {
        scope->language().setLanguage(QStringLiteral("ru"));
        if (withShapeEditor)
            container->locator().registerInstance<RoomShapeEditor>(shapes);
        window->show();
    }
    ~WizardWindow() { resetProcessSettings(); }

    ProjectWizardScreen* open(const QString& route)
    {
        window->start(route);
        auto* screen = qobject_cast<ProjectWizardScreen*>(nav()->currentPage());
        EXPECT_NE(screen, nullptr);
        if (screen) {
            // The sections load asynchronously, and tests pick works from them right away. On a
            // wrong page the result is null, which callers check.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return screen->cubit() && !screen->cubit()->state().applicabilities.isEmpty(); }, 5000));
        }
        return screen;
    }
};
