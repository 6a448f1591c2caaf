#pragma once

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>

class AppLocalizations;
class DoubleBackGuard;
class FormChanges;
class Navigator;
struct Theme;

// The catalogue of the current interface language as the widgets below `widget` see
// it: the root scope's; without a scope (tests, tools) the catalogue of the
// process-wide language code.
std::shared_ptr<AppLocalizations> currentAppLocalizations(const QWidget* widget);

// The theme in use for `widget`: the root scope's; without a scope the light or the
// dark theme, as the widget's palette is light or dark.
Theme currentTheme(const QWidget* widget);

// Tells every window that the interface language changed: each page and shared
// widget sets its texts again at once. (Installing a QTranslator has the same effect.)
void announceLanguageChange();

// One screen on the navigator's stack.
//
// Every text a page shows is set in retranslate(), which runs once before the page is
// first shown (or when the navigator takes the page) and again on every language
// change. A subclass builds its widgets in its constructor and sets no texts there.
class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(QWidget* parent = nullptr);
    ~Page() override;

    // Sets every text of the page from the current catalogue.
    virtual void retranslate() { }

    // Asked before a back action (the app bar's back button, Navigator::maybePop)
    // leaves the page; false keeps the page. A direct Navigator::pop is not asked.
    // A guarded page answers through its double-back guard; a form page with
    // unsaved input asks whether to save it (askToSaveOnLeave).
    virtual QCoro::Task<bool> willPop();

    // Called when the page is the top again because a page pushed over it by a named
    // route closed (a form, a detail page). List pages reload here.
    virtual void visibleAgain() { }

    // Whether a confirmed back action on the navigator's only page closes the
    // program (the guarded list pages); otherwise it does nothing there.
    virtual bool leavesProgramOnBack() const { return m_backGuard != nullptr; }

    // The class name of the screen, e.g. "ProjectsScreen".
    virtual QString screenName() const { return QString::fromUtf8(metaObject()->className()); }

    // Runs retranslate() if it has not run yet.
    void ensureTranslated();

    // The route name the page was opened by; empty for pages pushed directly.
    QString routeName() const { return m_routeName; }
    void setRouteName(const QString& name) { m_routeName = name; }

    // The navigator that holds the page, or null.
    Navigator* navigator() const;
    // The catalogue of the current language.
    std::shared_ptr<AppLocalizations> l10n() const { return currentAppLocalizations(this); }

    // The floating button over the bottom of the page (null for none); the page
    // takes ownership and keeps it placed as the page resizes.
    void setFloatingButton(QWidget* button);
    QWidget* floatingButton() const { return m_floating; }

protected:
    // For the list pages of the side menu: a first back action only shows "tap to
    // exit" for 4 seconds, a second one while it shows leaves the page (on the
    // navigator's only page, the program).
    void guardAgainstStrayBack();
    // For the form pages: while `changes` (owned by the page) reports unsaved input,
    // a back action (the bar's back button, Esc, the mouse's back button) asks "Save
    // changes?": yes runs `save` and keeps the page (a saved form closes itself),
    // no leaves without saving, cancel stays. A form whose edits must be undone before
    // it goes (edits already stored) passes `discard`: no then runs it and keeps the
    // page, which closes itself once they are undone.
    void askToSaveOnLeave(const FormChanges* changes, std::function<void()> save, std::function<void()> discard = {});
    // The question itself: whether the back action may leave the page now.
    bool confirmLeavingForm();

    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFloatingButton();

    std::unique_ptr<DoubleBackGuard> m_backGuard;
    const FormChanges* m_formChanges = nullptr;
    std::function<void()> m_saveForm;
    std::function<void()> m_discardForm;
    QWidget* m_floating = nullptr;
    // Room below the last item of the page's scrolling columns for the floating button.
    void reserveRoomForFloatingButton(int room);
    QString m_routeName;
    bool m_translated = false;
};
