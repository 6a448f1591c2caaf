/*
 * The label accessors return widgets that stay the same for the life of the page, whereas the
 * section rows are replaced on every rebuild and so are offered as text only.
 */
#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;
class WizardCubit;

// The wizard's last page: the room and the picked works summed per section.
class WizardSummaryStep : public QWidget {
    Q_OBJECT
public:
    WizardSummaryStep(std::shared_ptr<WizardCubit> cubit, QWidget* parent = nullptr);

    QLabel* roomTitle() const { return m_title; }
    QLabel* sizeLine() const { return m_size; }
    QLabel* floorLine() const { return m_floor; }
    QLabel* openingsLine() const { return m_openings; }
    QLabel* noWorksText() const { return m_noWorks; }
    QLabel* totalValue() const { return m_total; }
    // "<section title>: <sum>" per row, in order.
    QStringList sectionRows() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    // Clears the rows and both row lists before filling them again.
    void rebuild();

    std::shared_ptr<WizardCubit> m_cubit;
    QLabel* m_title = nullptr;
    QLabel* m_size = nullptr;
    QLabel* m_floor = nullptr;
    QLabel* m_openings = nullptr;
    QLabel* m_noWorks = nullptr;
    QWidget* m_sumsBox = nullptr;
    // Layout inside m_sumsBox; holds one row per section sum.
    QVBoxLayout* m_sums = nullptr;
    QLabel* m_totalLabel = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_note = nullptr;
    QWidget* m_totalRow = nullptr;
    // Title and sum labels of the current rows, equal in length and matched by index.
    QList<QLabel*> m_rowTitles;
    QList<QLabel*> m_rowSums;
};
