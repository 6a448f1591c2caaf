#pragma once

#include "core/helpers/number_helper.h"
#include "domain/entities/material_group_entity.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/report_entity.h"
#include "domain/entities/rework_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_step_entity.h"
#include "domain/entities/work_entity.h"
#include "domain/entities/work_group_entity.h"
#include "ui/screens/estimate/estimate_line.h"
#include "ui/widgets/page.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class AppBar;
class EstimateBloc;
class EstimateDocumentLists;
class ErrorView;
class LoaderWidget;
class MyFloatButton;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The estimate of one project ("projects/detail/estimate"): every work by room or by
// stage, the material groups, the totals after the project's modifiers, the
// modifiers form, the work, group and material menus, the selection of lines with
// the acts, reworks and invoices made from it, and the send options. The executor's
// estimate (ProjectEstimateExecScreen) is the same screen with executor prices, no
// materials and no overall total.
class ProjectEstimateScreen : public Page {
    Q_OBJECT
public:
    struct Arguments {
        qint64 projectId = 0;
        int type = 0; // 1: by stage; anything else: by room
        bool autoOpenSend = false;
        bool sendExcel = false;
        bool sendWithMaterials = false;
    };

    explicit ProjectEstimateScreen(const Arguments& arguments, QWidget* parent = nullptr);

    void retranslate() override;
    void visibleAgain() override;

    bool isExec() const { return m_isExec; }
    qint64 projectId() const { return m_projectId; }
    bool byStage() const { return m_viewType == 1; }
    bool isLoading() const;
    std::optional<QString> initError() const { return m_initError; }
    const std::shared_ptr<ProjectEntity>& project() const { return m_project; }

    // What the body shows (tests and the selection).
    QStringList sectionTitles() const; // room or stage headings, in order
    QList<EstimateLine*> workLines() const;
    QList<EstimateLine*> groupLines() const;
    QList<EstimateLine*> materialLines() const;
    QString headerTitle() const;
    QString headerSubtitle() const;
    QString worksTotalLabel() const;
    QString worksTotal() const;
    QString materialsTotal() const; // empty on the executor's screen
    QString overallTotal() const; // empty on the executor's screen
    QString overallTotalLabel() const;
    AppBar* appBar() const { return m_bar; }
    AppBar* selectionBar() const { return m_selectionBar; }
    QString selectionTitle() const;
    bool selectionShown() const;
    MyFloatButton* sendButton() const { return m_send; }

    // Amounts as the screen shows them: fixed Russian style, a blank, the currency symbol.
    QString money(double value) const;
    // The unit price of a work line or a group line by the screen's side.
    double workPrice(const WorkEntity& work) const;
    double groupPrice(const WorkGroupEntity& group) const;
    double getProjectWorkSum() const;

    // The header's main menu (its values) and the selection menu.
    QStringList mainMenuValues() const;
    void chooseMainMenu(const QString& value);
    // Selection menu entries as (value, enabled).
    QList<std::pair<QString, bool>> selectionMenuEntries() const;
    void chooseSelectionAction(const QString& value);
    void clearSelection();
    QList<WorkEntity> selectionWorks() const;
    int selectedCount() const;

    // The modifiers form; the discount button opens it.
    void percentForm();
    // The send options with the screen's choices.
    void openSend(
        const std::optional<QString>& format = std::nullopt, std::optional<bool> withMaterials = std::nullopt);

    // The act and rework lists last received (absent until the first arrives).
    const std::optional<QList<ReportEntity>>& reports() const { return m_reports; }
    const std::optional<QList<ReworkEntity>>& reworks() const { return m_reworks; }

protected:
    ProjectEstimateScreen(const Arguments& arguments, bool isExec, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    enum class Pending { None, Report, Rework, Account };

    void start();
    void load();
    void onState();
    void onInited();
    void onPricesUpdated();
    void render();
    void renderRooms(QVBoxLayout* column);
    void renderStages(QVBoxLayout* column);
    void renderMaterials(QVBoxLayout* column);
    void renderTotals(QVBoxLayout* column);
    void updateHeader();
    void refreshSelection();
    QWidget* sectionCard(QVBoxLayout* column, const QString& title, QVBoxLayout** inner);
    EstimateLine* workLine(QWidget* parent, const WorkEntity& work);
    EstimateLine* groupLine(QWidget* parent, int index);
    EstimateLine* materialLine(QWidget* parent, int index);
    QString sectionTitle(const QString& uuid) const;
    QString workUnit(qint64 measurement) const;
    bool hasActOfSide(const std::optional<QString>& reportUUID, const std::optional<QString>& reportUUIDExec) const;
    void tapWork(const WorkEntity& work);
    void tapGroup(int index);
    void tapMaterial(int index);
    void chooseWorkAction(const WorkEntity& work, const QString& value);
    void chooseGroupAction(int index, const QString& value);
    void chooseMaterialAction(int index, const QString& value);
    void selectAll();
    void openReportPick();
    void openReworkPick();
    void onGenerated(Pending kind);
    void pushRoute(const char* route, const QVariantMap& arguments);
    std::shared_ptr<EstimateBloc> bloc() const;

    const bool m_isExec;
    const qint64 m_projectId;
    const int m_viewType;
    const bool m_sendExcel;
    const bool m_sendWithMaterials;
    NumberFormat m_format;
    NumberFormat m_money;
    bool m_autoOpen = false;
    bool m_started = false;
    bool m_afterInitState = false;
    bool m_awaitingEdit = false;
    bool m_awaitingDelete = false;
    Pending m_pending = Pending::None;

    std::optional<QList<ReportEntity>> m_reports;
    std::optional<QList<ReworkEntity>> m_reworks;
    // The modifiers form's texts: work discount, executor discount, material
    // discount, boost coefficient.
    QString m_percentText;
    QString m_percentExecText;
    QString m_percentMaterialText;
    QString m_boostText;

    std::shared_ptr<ProjectEntity> m_project;
    QList<RoomEntity> m_rooms;
    QList<SettingStepEntity> m_steps;
    QList<WorkEntity> m_works;
    QList<WorkEntity> m_selectedWorks;
    // Stage view: the groups of each shown stage, one after the other.
    QList<WorkGroupEntity> m_workGroups;
    QList<int> m_selectedGroups;
    QList<MaterialGroupEntity> m_materialGroups;
    QList<int> m_selectedMaterials;
    QList<SettingApplicabilityEntity> m_sections;
    std::optional<QString> m_initError;

    std::shared_ptr<EstimateBloc> m_bloc;
    std::shared_ptr<EstimateDocumentLists> m_lists;

    AppBar* m_bar = nullptr;
    AppBar* m_selectionBar = nullptr;
    QToolButton* m_discount = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    QToolButton* m_selectionMenuButton = nullptr;
    QMenu* m_selectionMenu = nullptr;
    QStackedWidget* m_stack = nullptr;
    LoaderWidget* m_loader = nullptr;
    ErrorView* m_errorView = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    MyFloatButton* m_send = nullptr;
    QPointer<Page> m_form;
};

// The executor's estimate ("projects/detail/estimate/exec").
class ProjectEstimateExecScreen : public ProjectEstimateScreen {
    Q_OBJECT
public:
    explicit ProjectEstimateExecScreen(const Arguments& arguments, QWidget* parent = nullptr);
};
