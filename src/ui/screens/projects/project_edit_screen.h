#pragma once

#include "ui/widgets/form_kit.h"
#include "ui/widgets/page.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class AppBar;
class LoaderWidget;
class MyFloatButton;
class QCheckBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QStackedWidget;
class QWidget;

// The project form ("projects/edit"): a new project, an edit, or a copy. It loads
// and stores through the shared project holder and, after a save, asks for the
// upload and replaces itself by the project page.
class ProjectEditScreen : public Page {
    Q_OBJECT
public:
    ProjectEditScreen(std::optional<qint64> projectId, qint64 copySourceId, QWidget* parent = nullptr);

    void retranslate() override;

    bool isLoading() const;
    // The field of a project column ("title", "entrance", "passportSeries", …).
    QLineEdit* line(const QString& field) const { return m_lines.value(field); }
    QPlainTextEdit* multiLine(const QString& field) const { return m_multi.value(field); }
    QCheckBox* liftSwitch() const { return m_lift; }
    QCheckBox* contractSwitch() const { return m_contract; }
    QRadioButton* individualChoice() const { return m_individual; }
    QRadioButton* legalChoice() const { return m_legal; }
    QWidget* contractCard() const { return m_contractCard; }
    QLabel* titleError() const { return m_titleError; }
    AppBar* bar() const { return m_bar; }
    MyFloatButton* saveButton() const { return m_save; }

    void save();
    // The form's values as a new project: its own project left the device. Once stored,
    // the new project's page replaces the form and the pages of the one that left.
    void saveAsNew();
    bool keepsEditsAsNew() const { return m_keepingAsNew; }
    // The uuid of the stored project the form edits; empty for a new one or a copy.
    QString projectUuid() const { return m_uuid; }
    // Whether a field or a switch differs from what the form was filled with (back,
    // Esc and the mouse's back button then ask whether to save first).
    bool hasChanges() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildDataCard(QWidget* content);
    QWidget* buildContractCard(QWidget* content);
    void labelContractCard(const AppLocalizations& loc);
    QWidget* buildClientCard(QWidget* content);
    // A labelled one-line field (Enter moves on from it when `chained`), a labelled
    // two-line one.
    QLineEdit* addLine(QWidget* box, QLayout* into, const QString& field, bool chained);
    void addMulti(QWidget* box, QLayout* into, const QString& field);
    void onState();
    void fill();
    void updateKind();
    void updateTitle();
    QString text(const QString& field) const;
    void send(bool asNew);
    // A sync removed the project of the form: see ProjectRemoval.
    void onSync();
    QStringList snapshot() const;

    std::optional<qint64> m_projectId;
    qint64 m_copySourceId = 0;
    bool m_started = false;
    bool m_filled = false;
    FormChanges m_changes; // snapshot() against what the form was filled with
    bool m_keepingAsNew = false;
    QString m_uuid;
    AppBar* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    LoaderWidget* m_loader = nullptr;
    MyFloatButton* m_save = nullptr;
    QMap<QString, QLineEdit*> m_lines;
    QMap<QString, QPlainTextEdit*> m_multi;
    QMap<QString, QLabel*> m_labels; // by message key or fixed text owner
    QList<QLineEdit*> m_enterChain;
    QLabel* m_dataHeading = nullptr;
    QLabel* m_clientHeading = nullptr;
    QLabel* m_titleError = nullptr;
    QLabel* m_liftLabel = nullptr;
    QCheckBox* m_lift = nullptr;
    QCheckBox* m_contract = nullptr;
    QWidget* m_contractCard = nullptr;
    QRadioButton* m_individual = nullptr;
    QRadioButton* m_legal = nullptr;
    QLabel* m_contractLabel = nullptr;
    QLabel* m_passportHeading = nullptr;
    QLabel* m_companyHeading = nullptr;
    QLabel* m_responsibleNote = nullptr;
    QWidget* m_passport = nullptr;
    QWidget* m_company = nullptr;
};
