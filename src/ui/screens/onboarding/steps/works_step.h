#pragma once

#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_work_entity.h"
#include "ui/widgets/page.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class WizardCubit;

// The wizard's fourth page: every catalogue section with the works picked for it,
// each with its quantity, price and sum.
class WizardWorksStep : public QWidget {
    Q_OBJECT
public:
    WizardWorksStep(std::shared_ptr<WizardCubit> cubit, QWidget* parent = nullptr);

    QProgressBar* busyIndicator() const { return m_busy; }
    // The section cards' "+ Works" buttons, in section order.
    QList<QPushButton*> sectionButtons() const { return m_sectionButtons; }
    // The status line under each section's title, in section order.
    QStringList sectionStatuses() const;
    // The texts of the pick rows (title, detail, sum), in order.
    QStringList pickRowTexts() const;
    QList<QToolButton*> removeButtons() const { return m_removes; }
    // Opens the works picker of the section.
    class WizardWorksPicker* openPicker(int sectionIndex);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    std::shared_ptr<WizardCubit> m_cubit;
    QProgressBar* m_busy = nullptr;
    QWidget* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_cards = nullptr;
    QList<QPushButton*> m_sectionButtons;
    QList<QLabel*> m_statuses;
    QList<QLabel*> m_rowTexts;
    QList<QToolButton*> m_removes;
};

// Picks the works of one section: a search field whose list offers the section's
// works, popular ones first, and the list of what is picked.
class WizardWorksPicker : public Page {
    Q_OBJECT
public:
    WizardWorksPicker(
        std::shared_ptr<WizardCubit> cubit, SettingApplicabilityEntity section, QWidget* parent = nullptr);
    ~WizardWorksPicker() override;

    void retranslate() override;

    QLineEdit* searchField() const { return m_search; }
    QListWidget* suggestions() const { return m_suggestions; }
    QLabel* statusLine() const { return m_status; }
    QLabel* emptyText() const { return m_empty; }
    QListWidget* picks() const { return m_picks; }
    QPushButton* doneButton() const { return m_done; }
    // Whether the last search has been shown.
    bool searchSettled() const { return m_settled; }
    // Picks or unpicks the suggestion at the row, as a tap does.
    void choose(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString sectionKey() const;
    QCoro::Task<> search(QString text);
    void showSuggestions();
    void onState();

    std::shared_ptr<WizardCubit> m_cubit;
    SettingApplicabilityEntity m_section;
    QLineEdit* m_search = nullptr;
    QListWidget* m_suggestions = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_empty = nullptr;
    QListWidget* m_picks = nullptr;
    QPushButton* m_done = nullptr;
    QList<SettingWorkEntity> m_found;
    bool m_failed = false;
    bool m_settled = false;
    bool m_focused = false;
    int m_generation = 0;
};
