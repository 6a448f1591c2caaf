#pragma once

#include "domain/entities/project_entity.h"
#include "ui/widgets/page.h"
#include "ui/widgets/tour_overlay.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPointer>

#include <optional>

class AppBar;
class AppLocalizations;
class DrawerWidget;
class LoaderWidget;
class MyFloatButton;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TourOverlay;

// One project in the list: photo, title, address and client, the status and the
// creation date, and a menu (sync, edit, copy, delete).
class ProjectCard : public QFrame {
    Q_OBJECT
public:
    ProjectCard(ProjectEntity project, QWidget* parent);

    const ProjectEntity& project() const { return m_project; }
    // The project a menu choice is for: the one shown when the menu opened, since the
    // card may show another by the time of the choice.
    const ProjectEntity& menuProject() const { return m_menuProject ? *m_menuProject : m_project; }
    void retranslate(const AppLocalizations& loc);
    // Shows another project (or a newer copy of this one) in the card, in the
    // language `loc`; a photo already shown is not read again.
    void setProject(ProjectEntity project, const AppLocalizations& loc);

    // "<street> <street label>, <house> <house label>, <flat> <flat label>"; an empty
    // value leaves its label.
    static QString addressLine(const ProjectEntity& project, const AppLocalizations& loc);

    QLabel* titleLabel() const { return m_title; }
    QLabel* addressLabel() const { return m_address; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* dateLabel() const { return m_date; }
    QLabel* photoLabel() const { return m_photo; }
    QToolButton* menuButton() const { return m_menu; }

Q_SIGNALS:
    void opened();
    // "sync", "edit", "copy" or "delete".
    void menuChosen(const QString& value);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The status colour, the date and the photo of m_project.
    void showProject();
    QCoro::Task<> loadPhoto();

    ProjectEntity m_project;
    std::optional<ProjectEntity> m_menuProject; // while the menu is open
    QString m_shownPhoto; // the photo whose picture the card shows; empty: the asset
    QColor m_statusColour;
    QLabel* m_photo = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_address = nullptr;
    QLabel* m_client = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_date = nullptr;
    QToolButton* m_menu = nullptr;
};

// The step-by-step banner above the list: prominent on an empty list, compact above
// the cards.
class WizardBanner : public QFrame {
    Q_OBJECT
public:
    WizardBanner(bool prominent, QWidget* parent);
    bool isProminent() const { return m_prominent; }
    QLabel* titleLabel() const { return m_title; }
    void retranslate(const AppLocalizations& loc);

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_prominent;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
};

// The home screen ("projects"): the projects as cards with search and a status
// filter; leads to the project page, the project form and the wizard.
class ProjectsScreen : public Page {
    Q_OBJECT
public:
    explicit ProjectsScreen(QWidget* parent = nullptr);
    ~ProjectsScreen() override;

    void retranslate() override;

    // Forgets that the screen has started in this run (tests).
    static void resetFirstStart();

    QLineEdit* searchField() const { return m_search; }
    QToolButton* clearButton() const { return m_clear; }
    QToolButton* filterButton() const { return m_filter; }
    QToolButton* menuButton() const { return m_mainMenu; }
    MyFloatButton* addButton() const { return m_add; }
    int statusPosition() const { return m_position; }
    // What the body shows: the loader, or the list.
    bool showsLoader() const;
    // The cards of the list built so far (a screenful, more as the list scrolls).
    QList<ProjectCard*> cards() const;
    WizardBanner* banner() const;
    QLabel* emptyLabel() const { return m_empty; }
    TourOverlay* tour() const { return m_tour; }

    // The card menu and the dialogs, callable directly (the menu pop-ups block).
    void chooseCardAction(const ProjectEntity& project, const QString& value);
    // Chooses entry `position` of the status filter.
    void chooseStatus(int position);
    // Opens the filter dialog; returns when it closes.
    void openFilter();
    // Opens the sync sheet; returns when it closes.
    void openSyncSheet();
    // The sync sheet's two upload choices.
    void uploadProjects(bool replace);
    void addProject();

    // A first back action only shows "tap to exit"; a second one while it shows leaves.

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addBarActions();
    QWidget* buildSearch();
    void search();
    void render();
    void appendCards();
    // Hides the cards from `count` on; spares beyond a few are dropped.
    void hideCardsFrom(qsizetype count);
    void startOnce();
    QCoro::Task<> maybeShowTutorial();
    void showTutorial();
    void openBanner();

    AppBar* m_bar = nullptr;
    DrawerWidget* m_drawer = nullptr;
    QToolButton* m_filter = nullptr;
    QToolButton* m_mainMenu = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_clear = nullptr;
    QStackedWidget* m_body = nullptr;
    LoaderWidget* m_loader = nullptr;
    QWidget* m_listContent = nullptr;
    QVBoxLayout* m_list = nullptr;
    QLabel* m_empty = nullptr;
    MyFloatButton* m_add = nullptr;
    QWidget* m_floatArea = nullptr;
    QPointer<TourOverlay> m_tour;
    // The cards in list order: the first m_shownCards show m_listed's first projects,
    // the rest are hidden spares that the next list reuses.
    QList<ProjectCard*> m_cards;
    qsizetype m_shownCards = 0;
    QList<ProjectEntity> m_listed; // the list shown, shared with the holder's state
    bool m_cardsDark = false; // the theme the cards and the banner were built in
    int m_position = 0;
    bool m_started = false;
    bool m_tutorialStarted = false;
};
