#pragma once

#include "ui/widgets/page.h"

#include <QCoroTask>

#include <memory>

class CountryService;
class LoaderWidget;
class MyFloatButton;
class QLabel;
class QWidget;

// The welcome screen ("welcome"): records that it was shown, finds out whether the
// user is in Russia, and then either shows five introduction slides ending in the
// first-time city choice or gives way to the login screen.
class WelcomeScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kSteps = 5;

    // Without a service the container's CountryService answers.
    explicit WelcomeScreen(std::shared_ptr<CountryService> countries = {}, QWidget* parent = nullptr);

    void retranslate() override;
    QCoro::Task<bool> willPop() override;

    int step() const { return m_step; }
    bool regionKnown() const { return m_regionKnown; }
    MyFloatButton* nextButton() const { return m_next; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> checkUserCountry();
    // The slides' widgets, made when they are first shown.
    void buildSlides();
    void next();
    void showStep();

    std::shared_ptr<CountryService> m_countries;
    int m_step = 1;
    bool m_regionKnown = false;
    bool m_started = false;
    LoaderWidget* m_loader = nullptr;
    QWidget* m_slide = nullptr;
    QList<QWidget*> m_bars;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_text = nullptr;
    MyFloatButton* m_next = nullptr;
};
