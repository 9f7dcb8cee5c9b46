// SPDX-License-Identifier: GPL-3.0-or-later
#include "lookup/selection_lookup.h"

#include <QTimer>

#include <utility>

#include "lookup/lookup_text.h"

SelectionLookup::SelectionLookup(QTimer *tick, SelectedText selectedText, QObject *parent)
    : QObject(parent)
    , m_tick(tick)
    , m_wait(new QTimer(this))
    , m_selectedText(std::move(selectedText))
{
    // The wait is one-shot and MaxWaitMs long; its timeout only drops the pending double-click, so
    // when it runs out nothing is looked up.
    m_wait->setSingleShot(true);
    m_wait->setInterval(MaxWaitMs);
    connect(m_wait, &QTimer::timeout, this, [this] { m_doubleClickPending = false; });
}

void SelectionLookup::doubleClicked()
{
    // While the tick is armed, a later double-click neither restarts it nor moves the recorded
    // change count.
    if (m_tick->isActive())
        return;
    m_doubleClickPending = true;
    // tick() compares the counter with this snapshot to tell whether the engine has reported any
    // selection since the double-click.
    m_selectionChangesAtDoubleClick = m_selectionChanges;
    m_tick->start();
}

void SelectionLookup::tick()
{
    m_tick->stop();
    // Rather than read a selection made before the double-click, wait for
    // the engine to report the double-click's own.
    if (m_doubleClickPending && (m_selectionChanges == m_selectionChangesAtDoubleClick || m_selectedText().isEmpty())) {
        m_wait->start();
        return;
    }
    lookUpNow();
}

void SelectionLookup::selectionChanged()
{
    ++m_selectionChanges;
    // A change triggers a look-up only during the wait; lookUpNow() stops the wait, so a second
    // change does nothing.
    if (m_wait->isActive() && !m_selectedText().isEmpty())
        lookUpNow();
}

bool SelectionLookup::waiting() const
{
    return m_wait->isActive();
}

void SelectionLookup::lookUpNow()
{
    // Cleared before the text is read, so an empty cleaned text still ends the pending look-up.
    m_doubleClickPending = false;
    m_wait->stop();
    const QString text = cleanLookupText(m_selectedText());
    if (text.isEmpty())
        return;
    Q_EMIT lookUp(text);
}
