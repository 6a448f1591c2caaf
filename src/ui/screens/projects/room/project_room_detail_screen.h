#pragma once

#include "bloc/room_edit/room_edit_state.h"
#include "ui/widgets/page.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class AppBar;
class LoaderWidget;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class RoomEditBloc;

// The room summary ("projects/detail/room"): the room's photo, its work and
// material sums and its measures, with the way into the room editor.
class ProjectRoomDetailScreen : public Page {
    Q_OBJECT
public:
    ProjectRoomDetailScreen(std::optional<qint64> projectId, qint64 roomId, QWidget* parent = nullptr);
    ~ProjectRoomDetailScreen() override;

    void retranslate() override;

    bool isLoading() const;
    QLabel* value(const QString& field) const;
    QPushButton* editButton() const { return m_edit; }
    QToolButton* cameraButton() const { return m_camera; }
    // The shown photo's file, empty when the built-in picture shows.
    QString shownPhoto() const { return m_shownPhoto; }

    // Asks the image picker for a picture, copies it into the documents folder under
    // a new name of its own and stores it as the room's photo. True when a photo was taken.
    QCoro::Task<bool> onPhotoSelect(bool fromGallery);
    // The name a picked file is copied to: a new uuid with the picked file's extension.
    static QString copyName(const QString& pickedPath);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPhoto(QWidget* content);
    QWidget* buildSumsCard();
    QWidget* buildMeasuresCard();
    void onState();
    void render();
    QCoro::Task<> loadPhoto();
    void openEditor(const QVariant& sketch = {});

    std::optional<qint64> m_projectId;
    qint64 m_roomId = 0;
    std::shared_ptr<RoomEditBloc> m_bloc;
    RoomPtr m_room;
    bool m_started = false;
    bool m_initProbe = false;
    QString m_shownPhoto;
    AppBar* m_bar = nullptr;
    QLabel* m_photo = nullptr;
    QToolButton* m_camera = nullptr;
    LoaderWidget* m_loader = nullptr;
    QWidget* m_body = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_edit = nullptr;
};
