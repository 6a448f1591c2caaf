#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

// A text field that lists suggestions for what is typed, one row each, below it;
// an empty answer shows a "not found" row, or no list when no such text is set. Answers to texts typed before the last
// one are dropped. The list closes when the field loses the focus.
class TypeAheadField : public QWidget {
    Q_OBJECT
public:
    struct Suggestion {
        QString text;
        QVariant value;
        // A row with a picture shows it (40 by 40, loaded from `picture`; our placeholder
        // for an empty address) before its text.
        bool hasPicture = false;
        QUrl picture = QUrl();
    };
    using Suggest = std::function<QCoro::Task<QList<Suggestion>>(QString)>;

    explicit TypeAheadField(Suggest suggest, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setPlaceholder(const QString& hint);
    void setNotFoundText(const QString& text);
    // Shown as the one row when the suggestions cannot be had (the source failed);
    // without it a failure reads like an empty answer.
    void setErrorText(const QString& text);
    void setText(const QString& text);
    QString text() const;

    QLineEdit* field() const { return m_field; }
    QListWidget* suggestions() const { return m_list; }
    // Picks the suggestion at the row as a click would.
    void choose(int row);

Q_SIGNALS:
    void textEdited(const QString& text);
    void chosen(const QString& text, const QVariant& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> ask(QString text);
    void showPicture(QListWidgetItem* item, const Suggestion& suggestion);

    Suggest m_suggest;
    QLabel* m_label = nullptr;
    QLineEdit* m_field = nullptr;
    QListWidget* m_list = nullptr;
    QString m_notFound;
    QString m_errorText;
    QList<Suggestion> m_current;
    int m_generation = 0;
};
