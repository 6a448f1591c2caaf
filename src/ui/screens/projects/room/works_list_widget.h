#pragma once

#include "bloc/room_edit/room_edit_state.h"
#include "domain/entities/applicability_entity.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_work_entity.h"
#include "ui/widgets/page.h"

#include <QHash>
#include <QPointer>

#include <QCoroTask>

#include <memory>
#include <optional>

class AppBar;
class BottomSheet;
class LocalVoiceSuggestionService;
class LoaderWidget;
class QAction;
class QDialog;
class QLabel;
class QToolButton;
class SpeechRecognizer;
struct SpeechRecognitionResult;
struct VoiceSuggestedWork;
class QComboBox;
class QPushButton;
class QAbstractScrollArea;
class QHBoxLayout;
class QVBoxLayout;
class RoomLineForm;
class RoomEditBloc;
class TypeAheadField;
class MeasureInputField;

// The works of one section of the room, opened over the room editor: a type switch
// (installation, demolition), a form that adds a catalogue work, a group or a custom
// work or edits a listed one, and the section's works of the chosen type.
class WorksListWidget : public Page {
    Q_OBJECT
public:
    WorksListWidget(std::shared_ptr<RoomEditBloc> bloc, ApplicabilityEntity heading, QWidget* parent = nullptr);
    ~WorksListWidget() override;

    void retranslate() override;

    // The automatic count of a work unit: the room's measure that the section maps
    // the unit to; 1 when that cannot be had.
    double getCount(std::optional<qint64> unit, const std::optional<SettingWorkEntity>& workOverride = {}) const;

    qint64 type() const { return m_type; }
    void setType(qint64 type);
    int editIndex() const { return m_editIndex; }
    // The room's works of this section and type, in the room editor's order.
    QList<WorkEntity> filteredWorks() const;
    QList<QWidget*> rows() const;

    TypeAheadField* titleField() const;
    QComboBox* unitBox() const;
    MeasureInputField* priceField() const;
    MeasureInputField* countField() const;
    QPushButton* saveButton() const;
    bool isLoading() const;

    void chooseWork(const SettingWorkEntity& work);
    void setUnit(int unit);
    void editRow(int index);
    void deleteRow(int index);
    void saveForm();

    // Voice input (works_list_voice.cpp): offered only when the container holds a
    // speech recogniser and a voice suggestion model.
    struct VoiceState {
        bool listening = false;
        bool processing = false;
        bool modelReady = false;
        bool training = false;
        QString recognizedText;
    };
    bool voiceAvailable() const { return m_speech && m_voiceModel; }
    const VoiceState& voiceState() const { return m_voice; }
    QAction* voiceAction() const { return m_voiceAction; }
    QToolButton* voiceModelButton() const { return m_voiceModelButton; }
    QWidget* voiceBanner() const { return m_voiceBanner; }
    QLabel* voiceBannerText() const { return m_voiceBannerText; }
    // The suggestions sheet while it is open.
    BottomSheet* voiceSheet() const;
    QCoro::Task<> handleVoiceTap();
    QCoro::Task<bool> handleVoiceModelTrain(bool confirmBeforeStart = true);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setUpVoice();
    void buildVoiceControls(QVBoxLayout* column, QWidget* content);
    QCoro::Task<bool> ensureVoiceModelReady();
    QCoro::Task<> stopListening();
    void onSpeechResult(const SpeechRecognitionResult& result);
    void onSpeechStatus(const QString& status);
    void onSpeechError(const QString& message);
    QCoro::Task<> processVoiceText(QString text);
    QCoro::Task<std::optional<QList<VoiceSuggestedWork>>> showVoiceSuggestionsSheet(QList<VoiceSuggestedWork> works);
    QString formatSuggestionSubtitle(const SettingWorkEntity& work) const;
    std::optional<double> calculateAutoCountForWork(const SettingWorkEntity& work) const;
    QCoro::Task<> updateVoiceModelState();
    void showVoiceSnack(const QString& text);
    void renderVoice();
    void stopVoiceOnClose();
    // Whether a resumed voice task must leave the list alone (gone or closing).
    static bool gone(const QPointer<WorksListWidget>& list) { return !list || list->m_closed; }

    void addCalculatorAction();
    QHBoxLayout* buildTypeSwitch(QWidget* content);
    void onState();
    void render();
    void renderRows();
    void refreshCount();
    void resetForm();
    // Shows why a line was not stored (`reason`, or the general error word).
    void refuse(const QString& reason = {});

    std::shared_ptr<RoomEditBloc> m_bloc;
    ApplicabilityEntity m_heading;
    std::optional<SettingApplicabilityEntity> m_section;
    RoomPtr m_room;
    HeldList<WorkEntity> m_works;
    qint64 m_type = 0;
    int m_editIndex = -1;
    std::optional<SettingWorkEntity> m_chosen;
    std::optional<int> m_unitIndex;
    QHash<qint64, SettingWorkEntity> m_suggested;

    AppBar* m_bar = nullptr;
    LoaderWidget* m_loader = nullptr;
    QAbstractScrollArea* m_scroll = nullptr;
    QPushButton* m_installation = nullptr;
    QPushButton* m_demolition = nullptr;
    RoomLineForm* m_form = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;

    bool m_shown = false;
    bool m_closed = false;
    VoiceState m_voice;
    std::shared_ptr<SpeechRecognizer> m_speech;
    std::shared_ptr<LocalVoiceSuggestionService> m_voiceModel;
    QAction* m_voiceAction = nullptr;
    QToolButton* m_voiceModelButton = nullptr;
    QWidget* m_voiceBanner = nullptr;
    QLabel* m_voiceBannerIcon = nullptr;
    QLabel* m_voiceBannerText = nullptr;
    QWidget* m_voiceBannerBusy = nullptr;
    QPushButton* m_voiceBannerTrain = nullptr;
    QToolButton* m_voiceBannerStop = nullptr;
    QToolButton* m_voiceBannerClose = nullptr;
    QPointer<QDialog> m_trainingDialog;
    QPointer<BottomSheet> m_voiceSheet;
};
