// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "lookup/lookup_text.h"

class QTimer;

// The look-up of a word double-clicked in the article view. A double-click
// arms the tick timer; its tick reads the view's selection, cleans it as
// cleanLookupText() does and, when something is left, hands it out through
// lookUp(). A tick
// with no double-click pending reads the selection at once.
//
// The engine makes a double-click's selection on its own schedule. When the
// tick comes first (no selection change since the double-click, or nothing
// selected), the look-up waits for the next selection change that leaves
// text selected, up to MaxWaitMs, instead of reading what was selected
// before; when the wait runs out nothing is looked up.
class SelectionLookup final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectionLookup)

public:
    using SelectedText = std::function<QString()>;

    static constexpr qsizetype MaxLength = MaxLookupLength;
    static constexpr int MaxWaitMs = 1000;

    // `tick` is the owner's timer; the owner calls tick() on its timeout.
    // `selectedText` reads the view's current selection.
    SelectionLookup(QTimer *tick, SelectedText selectedText, QObject *parent = nullptr);

    // A left double-click in the view: arms the tick unless it is armed
    // already (a second double-click does not put it off).
    void doubleClicked();
    // The tick: stops the timer, then looks up now or waits for the engine.
    void tick();
    // The view reports that its selection changed.
    void selectionChanged();

    // Whether a double-click's look-up waits for the engine's selection.
    bool waiting() const;

Q_SIGNALS:
    // The cleaned selection to look up.
    void lookUp(const QString &text);

private:
    void lookUpNow();

    QTimer *m_tick;
    QTimer *m_wait;
    SelectedText m_selectedText;
    bool m_doubleClickPending = false;
    // Selection changes seen, and their count at the last double-click.
    quint64 m_selectionChanges = 0;
    quint64 m_selectionChangesAtDoubleClick = 0;
};
