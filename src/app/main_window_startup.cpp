// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up sequence, steps 1 to 15, from the window's first show on, and
// the shut-down at its close.

#include <QApplication>
#include <QCloseEvent>
#include <QThread>
#include <QTimer>

#include <utility>

#include "app/main_window.h"
#include "app/main_window_constants.h"
#include "app/zoom_control.h"
#include "page/article_page.h"
#include "platform/mapped_file.h"
#include "platform/thread_priority.h"
#include "platform_gui/error_report.h"
#include "platform_gui/keyboard_layout.h"
#include "store/dictionary_set.h"
#include "store/first_entry.h"
#include "store/open_set.h"
#include "store/word_index_cache.h"
#include "store/word_index_preload.h"
#include "view/article_view.h"
#include "widgets/query_box.h"
#include "widgets/word_list_view.h"

using namespace main_window;

void MainWindow::setVisible(bool visible)
{
    if (visible && !m_setCheckRan) {
        m_setCheckRan = true;
        // Before the window exists on the screen: a missing set shows its
        // box alone, with the keyboard focus, and the window never appears.
        m_setChecked = reportErrors([this] { startupBeforeShow(); });
        if (m_terminationRequested)
            return;
    }
    QWidget::setVisible(visible);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // Runs before the window is drawn; a failing step ends the sequence.
        if (m_setChecked) {
            m_startupRunning = true;
            reportErrors([this] { finishStartup(); });
            m_startupRunning = false;
        }
        if (m_closeAfterStartup)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    if (!m_minimumSizeApplied && !m_terminationRequested) {
        m_minimumSizeApplied = true;
        QTimer::singleShot(0, this, [this] { applyMinimumOuterSize(); });
    }
}

void MainWindow::startupBeforeShow()
{
    // 1, 2
    m_set.name = DefaultDictName;
    setWindowTitle(MainCaption);
    // 3: the letter index switches the list to windowed mode.
    readLetterIndexIfPresent(m_set.location(), m_set.windowedMode, m_set.letters);
    // 4
    if (!requiredFilesPresent(m_set.location())) {
        showPlainMessage(MissingSetMessage);
        terminateApplication();
    }
}

void MainWindow::finishStartup()
{
    // 5, 6, 7
    m_set.articles.setGranularity(systemAllocationGranularity());
    m_set.pageFooter = makePageFooter();
    m_set.pageHeader = makePageHeader();
    m_set.words = std::make_unique<WordIndex>();
    // 8
    loadHistory();
    // 9: the engine starts its render process while the word index loads;
    // nothing waits for it. The page carries the page header, so the
    // articles go into that document without a new one each. It is the
    // first entry's, read from the start of the index, so that the engine
    // paints it as soon as it can instead of after the whole index is in;
    // the empty page where that can't be read.
    const bool early = showFirstEntryEarly();
    try {
        // 10, 11: the word index has been loading since the window was made;
        // a wait for it lets the engine's work on this thread go on meanwhile.
        const SetLocation set = m_set.location();
        m_set.stamp = stampSet(set);
        takeWordIndex(set, *m_set.words);
        // The close words' index, only where the user chose them.
        m_lookupChoices.buildCloseWords(*m_set.words);
        openArticleFile(set, m_set.articles);
        // 12
        fillListAtStartup();
    } catch (...) {
        // The window shows what it would have shown had the first entry
        // waited for its step: the last page the list asked for, or none.
        m_holdPages = false;
        m_earlyPage.clear();
        const std::optional<QString> held = std::exchange(m_heldPage, std::nullopt);
        if (held)
            m_articleView->showHtml(*held);
        else if (early)
            m_articleView->startEmptyPage(m_set.pageHeader);
        throw;
    }
    // 13, 14, 15
    installDoubleClickLookUp();
    m_keyboardLayout->activate();
    m_startupDone = true;
    scheduleIndexCacheWrite();
    Q_EMIT startupFinished();
}

void MainWindow::scheduleIndexCacheWrite()
{
    if (!m_indexCacheWrite || !*m_indexCacheWrite)
        return;
    // Later than the first article's paint: a million entries make some
    // 60 MB to write, which would take memory bandwidth the engine needs.
    QTimer::singleShot(IndexCacheWriteDelayMs, this, [this] { startIndexCacheWrite(); });
}

void MainWindow::startIndexCacheWrite()
{
    if (!m_indexCacheWrite || m_indexCacheWriter)
        return;
    std::optional<word_index_cache::CacheWrite> write = std::exchange(*m_indexCacheWrite, std::nullopt);
    if (!write)
        return;
    m_indexCacheWriter.reset(QThread::create([write = std::move(*write)] {
        lowerCurrentThreadPriority(IndexCacheWriterPriorityDrop);
        write.run();
    }));
    m_indexCacheWriter->start();
}

bool MainWindow::showFirstEntryEarly()
{
    const std::optional<FirstEntry> first = readFirstEntry(m_set.location(), systemAllocationGranularity());
    if (!first) {
        m_articleView->startEmptyPage(m_set.pageHeader);
        return false;
    }
    m_earlyPage = composePage(first->article, first->headword, m_set.pageHeader, m_set.pageFooter);
    m_articleView->showHtml(m_earlyPage);
    return true;
}

void MainWindow::fillListAtStartup()
{
    m_holdPages = !m_earlyPage.isEmpty();
    if (m_set.windowedMode) {
        m_list->showRowsAround(0);
    } else {
        m_list->fillList();
        // Row 0 is current already: going through row 1 shows entry 0.
        m_wordList->setRow(1);
        m_wordList->setRow(0);
        m_queryBox->setText(QString());
    }
    m_holdPages = false;
    const std::optional<QString> held = std::exchange(m_heldPage, std::nullopt);
    if (held && *held != m_earlyPage)
        m_articleView->showHtml(*held);
    m_earlyPage.clear();
}

void MainWindow::showArticlePage(const QString &page)
{
    if (m_holdPages)
        m_heldPage = page;
    else
        m_articleView->showHtml(page);
}

void MainWindow::takeWordIndex(const SetLocation &set, WordIndex &words)
{
    const std::unique_ptr<WordIndexPreload> preload = std::move(m_wordIndexPreload);
    if (preload && preload->path() == set.wordIndexPath())
        preload->takeInto(words);
    else
        loadWordIndex(set, words);
}

void MainWindow::terminateApplication()
{
    m_terminationRequested = true;
    // The window is never put on the screen, and no shut-down step runs.
    setAttribute(Qt::WA_DontShowOnScreen);
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void MainWindow::closeAsUser()
{
    // The start-up sequence lets events run while it waits for the word
    // index; a close there would free what its later steps use.
    if (m_startupRunning)
        m_closeAfterStartup = true;
    else
        close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_terminationRequested) {
        event->accept();
        return;
    }
    if (reportErrors([this] { saveBeforeClose(); }))
        event->accept();
    else
        event->ignore(); // the window stays open; closing again tries again
}

bool MainWindow::saveBeforeClose()
{
    saveHistory();
    m_zoom->saveIfChanged();
    m_set.words.reset();
    m_set.articles.close();
    return true;
}
