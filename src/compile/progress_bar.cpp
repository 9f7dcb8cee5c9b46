// SPDX-License-Identifier: GPL-3.0-or-later
#include "compile/progress_bar.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
// The Windows runtime spells these functions with a leading underscore; the macros let the same
// call compile on both platforms.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

bool ProgressBar::stderrIsTerminal()
{
    return isatty(fileno(stderr)) != 0;
}

ProgressBar::ProgressBar(bool enabled)
    : m_enabled(enabled)
{
    m_timer.start();
}

ProgressBar::~ProgressBar()
{
    finish();
}

void ProgressBar::update(const QString &phase, int64_t done, int64_t total)
{
    // Redraws closer than 100 ms apart are skipped, but the first draw and any call with done at
    // or past total always draw, so the bar ends at 100%.
    if (!m_enabled || (m_drawn && m_timer.elapsed() < 100 && done < total))
        return;
    m_timer.restart();
    constexpr int Width = 40;
    // Done is clamped to total and a zero total gives 0; for done 3 of total 8, fraction is 0.375,
    // 15 of the 40 cells are filled and 37% is shown.
    const double fraction = total > 0 ? double(std::min(done, total)) / double(total) : 0.0;
    const int filled = int(fraction * Width);
    QByteArray bar(filled, '#');
    bar.append(QByteArray(Width - filled, '.'));
    // The leading carriage return moves back to the start of the line, so each draw overwrites the
    // last one.
    std::fprintf(stderr, "\r%-10s [%s] %3d%%", phase.toLocal8Bit().constData(), bar.constData(), int(fraction * 100.0));
    std::fflush(stderr);
    m_drawn = true;
}

void ProgressBar::finish()
{
    // The line feed is written only after a draw, so finishing twice, or finishing an unused bar,
    // prints nothing.
    if (m_drawn) {
        std::fputs("\n", stderr);
        std::fflush(stderr);
        m_drawn = false;
    }
}
