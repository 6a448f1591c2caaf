#pragma once

#include "domain/entities/project_entity.h"
#include "domain/entities/room_entity.h"
#include "ui/widgets/page.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

class AppBar;
class QToolButton;
class LoaderWidget;
class MyFloatButton;
class QLabel;
class QScrollBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The project page ("projects/detail"): photo, title, address and client, the
// actions, the status, the stored totals, the areas summary and the rooms with
// their menu. It reads the shared project and rooms holders and acts only on
// states of its own project.
class ProjectDetailScreen : public Page {
    Q_OBJECT
public:
    explicit ProjectDetailScreen(qint64 projectId, QWidget* parent = nullptr);

    void retranslate() override;
    // Back on top: the surveyor mode again, and the project again when the shared
    // holders meanwhile hold another one.
    void visibleAgain() override;

    // "<street>, <house label>: <house>, <corpus>: <housing>, <flat>: <flat>" with
    // the empty parts left out.
    static QString addressLine(const ProjectEntity& project, const class AppLocalizations& loc);
    // The page's own status colours (6 and 7 differ from the list's).
    static QColor statusColour(int status);

    qint64 projectId() const { return m_projectId; }
    // The uuid of the project shown, as read for this page's id; empty until it is read.
    QString projectUuid() const { return m_uuid; }
    bool isLoading() const;
    bool hasRooms() const { return m_hasRooms; }
    bool surveyorMode() const { return m_surveyorMode; }
    bool isExporting() const { return m_exporting; }
    QLabel* addressLabel() const { return m_address; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* summaryValue(const QString& field) const;
    QWidget* summary() const { return m_summary; }
    QPushButton* actionButton(const QString& name) const;
    MyFloatButton* floatingAdd() const { return m_add; }
    QList<QWidget*> roomCards() const;
    QList<RoomEntity> rooms() const { return m_rooms; }

    void addRoom();
    void openEstimateChoice();
    void openFinances();
    void openStatusDialog();
    void chooseRoomAction(const RoomEntity& room, const QString& value);
    // The photo source choice along the bottom: the file, and the camera where one exists.
    void showPhotoChoice();
    QCoro::Task<> selectPhoto(bool camera = false);
    // Sends the project to the partner service and opens the draft it made.
    QCoro::Task<> exportToPartner();
    // The draft's address opened in the browser; only an absolute http(s) address is.
    static bool openDraft(class UrlLauncher& launcher, const QString& address);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The floating add-room button is shown with rooms, and only while the project's
    // action buttons are not under it (scrolled away, or the window tall enough).
    void updateFloatingAdd();
    QWidget* buildPhoto(QWidget* content);
    void buildHeadAndActions(QWidget* body, QVBoxLayout* col);
    void buildFigures(QWidget* body, QVBoxLayout* col);
    QWidget* buildSummary(QWidget* body);
    void onProject();
    void onRooms();
    void render();
    void renderRooms();
    void openRoomMenu(QToolButton* button, const RoomEntity& room);
    bool isProjectEmpty() const;
    void showEmptyProjectDialog();
    QCoro::Task<> loadSurveyorMode();
    QCoro::Task<> loadPhoto();

    qint64 m_projectId;
    std::shared_ptr<ProjectEntity> m_project;
    // The project is shared and changed in place (a form's values stored as a new
    // project take it over): its uuid as read for this page's id.
    QString m_uuid;
    QList<RoomEntity> m_rooms;
    bool m_hasRooms = false;
    bool m_surveyorMode = false;
    bool m_exporting = false;
    bool m_started = false;
    bool m_initPending = false; // this page asked for its project and has not had it yet
    bool m_roomsChanged = false; // the room cards need building
    bool m_roomsRead = false; // a list of this project's rooms arrived
    std::optional<QString> m_roomsError; // why the rooms could not be read
    AppBar* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    LoaderWidget* m_loader = nullptr;
    QLabel* m_photo = nullptr;
    QLabel* m_roomsErrorText = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_address = nullptr;
    QLabel* m_contacts = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_statusTitle = nullptr;
    QLabel* m_works = nullptr;
    QLabel* m_worksValue = nullptr;
    QLabel* m_materials = nullptr;
    QLabel* m_materialsValue = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_totalValue = nullptr;
    QLabel* m_square = nullptr;
    QLabel* m_squareValue = nullptr;
    QLabel* m_roomsHeading = nullptr;
    QWidget* m_summary = nullptr;
    QToolButton* m_summaryToggle = nullptr;
    QWidget* m_summaryBody = nullptr;
    QWidget* m_roomList = nullptr;
    QVBoxLayout* m_roomLayout = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_roomAdd = nullptr;
    QPushButton* m_estimate = nullptr;
    QPushButton* m_contract = nullptr;
    QPushButton* m_export = nullptr;
    class CircularProgress* m_exportProgress = nullptr;
    QPushButton* m_finances = nullptr;
    MyFloatButton* m_add = nullptr;
    QScrollBar* m_scroll = nullptr; // the page column's
};
