#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>
#include <utility>

// The index bookkeeping of a drag-to-reorder list, apart from any widget. Rows are
// named by keys (the identity of each child). A drag moves the dragged key within a
// working copy of the caller's order; its end yields one (old, new) report when the
// drag passed a row, nothing otherwise.
class ReorderBookkeeping {
public:
    using Key = quintptr;

    // The caller's order; resets the working order and any drag in progress.
    void reset(QList<Key> children);
    // One step of a drag in which `dragged` passed the row of `target`.
    void move(Key dragged, Key target);
    // The end of the drag of `dragged`: its index in the caller's order and its last
    // index in the working order, or nothing when the drag passed no row.
    std::optional<std::pair<int, int>> end(Key dragged);

    const QList<Key>& workingOrder() const { return m_working; }

private:
    QList<Key> m_children;
    QList<Key> m_working;
    std::optional<int> m_lastNewIndex;
};
