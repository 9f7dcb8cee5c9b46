// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/panel_splitter.h"

PanelSplitter::PanelSplitter(int minLeft, int minRightOfHandle, QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
    , m_minLeft(minLeft)
    , m_minRightOfHandle(minRightOfHandle)
{
    // Runs after each handle move, dragTo included, but not on window resizes.
    connect(this, &QSplitter::splitterMoved, this, &PanelSplitter::keepRule);
}

void PanelSplitter::dragTo(int position)
{
    // Index 1 is the handle between the two panels.
    moveSplitter(position, 1);
}

void PanelSplitter::keepRule()
{
    const QList<int> current = sizes();
    if (current.size() != 2)
        return;
    const int total = current[0] + current[1];
    const int maxLeft = width() - handleWidth() - m_minRightOfHandle;
    // minLeft wins over maxLeft: width 500, handle 5 and minRightOfHandle 200 give maxLeft 295, so
    // a left of 400 becomes 295.
    const int left = qMax(m_minLeft, qMin(current[0], maxLeft));
    // The right panel takes the rest, so the total stays the same.
    if (left != current[0])
        setSizes({left, total - left});
}
