#pragma once

#include "ui/widgets/page.h"

#include <QList>
#include <QPointer>

#include <memory>

class AppBar;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class WizardCubit;
class WizardRoomTypeStep;
class WizardMeasuresStep;
class WizardHolesStep;
class WizardWorksStep;
class WizardSummaryStep;

// The first-project wizard ("wizard", and "wizard_onboarding" at first start): five
// pages with a step indicator, checks before moving on, and at the end the new
// project opened over the project list. The onboarding wizard can be left only by
// finishing it.
class ProjectWizardScreen : public Page {
    Q_OBJECT
public:
    // Without a wizard holder of its own, the screen takes a new one from the
    // container when it is first shown.
    explicit ProjectWizardScreen(
        bool onboarding, std::shared_ptr<WizardCubit> cubit = nullptr, QWidget* parent = nullptr);
    ~ProjectWizardScreen() override;

    void retranslate() override;
    QCoro::Task<bool> willPop() override;

    bool isOnboarding() const { return m_onboarding; }
    WizardCubit* cubit() const { return m_cubit.get(); }
    AppBar* bar() const { return m_bar; }
    QToolButton* leadingButton() const { return m_leading; }
    QLabel* subtitle() const { return m_subtitle; }
    QStackedWidget* pages() const { return m_pages; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* fillButton() const { return m_fill; }
    QPushButton* doneButton() const { return m_done; }
    QProgressBar* savingBar() const { return m_saving; }
    // Whether a page change is still moving the new page in.
    bool isSliding() const;
    // The indicator bars that are lit.
    int litSteps() const;

    WizardRoomTypeStep* roomTypeStep() const { return m_roomType; }
    WizardMeasuresStep* measuresStep() const { return m_measures; }
    WizardHolesStep* holesStep() const { return m_holes; }
    WizardWorksStep* worksStep() const { return m_works; }
    WizardSummaryStep* summaryStep() const { return m_summary; }

    void goNext();
    void goBack();
    // Both finishes: write the project, then the project list with the project's
    // page ("projects/detail") or its form ("projects/edit") on top.
    QCoro::Task<> commitAndOpenDetail();
    QCoro::Task<> commitAndOpenEdit();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void onState();
    // The app bar's title and the subtitle of the current step.
    void showStepTexts();
    // Shows the step's page, moving it in from the side it comes from.
    void slideTo(int step);
    bool validateCurrentStep();
    QCoro::Task<> closeAfterConfirm();
    bool confirmExit();
    QCoro::Task<> finalizeAndNavigate(bool openEdit);

    bool m_onboarding;
    std::shared_ptr<WizardCubit> m_cubit;
    bool m_started = false;
    AppBar* m_bar = nullptr;
    QToolButton* m_leading = nullptr;
    QList<QFrame*> m_indicator;
    QLabel* m_subtitle = nullptr;
    QStackedWidget* m_pages = nullptr;
    QPointer<QObject> m_slide;
    QWidget* m_stepButtons = nullptr;
    QWidget* m_finishButtons = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_fill = nullptr;
    QPushButton* m_done = nullptr;
    QProgressBar* m_saving = nullptr;
    WizardRoomTypeStep* m_roomType = nullptr;
    WizardMeasuresStep* m_measures = nullptr;
    WizardHolesStep* m_holes = nullptr;
    WizardWorksStep* m_works = nullptr;
    WizardSummaryStep* m_summary = nullptr;
};
