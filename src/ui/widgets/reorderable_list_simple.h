#pragma once

#include "ui/widgets/reorder_bookkeeping.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <functional>

class QVBoxLayout;

// The side of a row that holds the drag handle; the handle always ends the row.
enum class ReorderableListSimpleSide { Right };

// One row: the child stretched across, then the drag handle.
class ReorderableItemSimple : public QFrame {
    Q_OBJECT
public:
    ReorderableItemSimple(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }
    QWidget* handle() const { return m_handle; }
    void setDragging(bool dragging);

private:
    QWidget* m_child;
    QWidget* m_handle;
};

// A scrolling list whose rows the user reorders by dragging their handle. While a
// row is dragged it moves among the others; at the end the caller's onReorder gets
// (old index, new index) once, if the row passed another.
class ReorderableListSimple : public QScrollArea {
    Q_OBJECT
public:
    using OnReorder = std::function<void(int oldIndex, int newIndex)>;

    explicit ReorderableListSimple(OnReorder onReorder, int bottomSpace = 0,
        ReorderableListSimpleSide side = ReorderableListSimpleSide::Right, QWidget* parent = nullptr);

    // The caller's rows, in its order (the list takes them); a drag in progress ends
    // without a report.
    void setChildren(const QList<QWidget*>& children);
    QList<QWidget*> workingOrder() const;
    // The drag handle of the first row (a guided tour points at it); null when empty.
    QWidget* firstHandle() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    ReorderableItemSimple* rowAt(int contentY) const;

    OnReorder m_onReorder;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QList<QWidget*> m_children;
    QList<ReorderableItemSimple*> m_rows;
    ReorderBookkeeping m_bookkeeping;
    QPointer<ReorderableItemSimple> m_dragged;
};
