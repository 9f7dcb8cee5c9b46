// The start-up sequence, steps 1 to 15, from the window's first show on, and
// the shut-down at its close.

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

#include "app/MainForm.h"
#include "app/main_form_constants.h"
#include "app/program_state.h"
#include "app/zoom_control.h"
#include "lookup/query_box.h"
#include "lookup/string_grid.h"
#include "platform/error_report.h"
#include "platform/keyboard_layout.h"
#include "platform/mapped_file.h"
#include "store/dictionary_set.h"
#include "store/open_set.h"
#include "store/word_index_preload.h"
#include "view/article_page.h"
#include "view/embedded_wb.h"

using namespace main_form;

void TForm1::setVisible(bool visible)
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

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_formShown) {
        m_formShown = true;
        // Runs before the window is drawn; a failing step ends the sequence.
        if (m_setChecked) {
            m_startupRunning = true;
            reportErrors([this] { FormShow(); });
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

void TForm1::startupBeforeShow()
{
    ProgramState &s = programState();
    // 1, 2
    s.DictName = DefaultDictName;
    setWindowTitle(MainCaption);
    const SetLocation set{s.DictName, s.DictName};
    // 3: the letter index switches the list to windowed mode.
    readLetterIndexIfPresent(set, s.WindowedMode, s.Letters);
    // 4
    if (!requiredFilesPresent(set)) {
        showPlainMessage(MissingSetMessage);
        terminateApplication();
    }
}

void TForm1::FormShow()
{
    ProgramState &s = programState();
    // 5, 6, 7
    s.Articles.setGranularity(systemAllocationGranularity());
    s.PageFooter = makePageFooter();
    s.PageHeader = makePageHeader();
    s.Words = std::make_unique<WordIndex>();
    // 8
    loadHistory();
    // 9: the engine starts its render process while the word index loads;
    // nothing waits for it. The empty page carries the page header, so the
    // articles go into that document without a new one each.
    Emb->startEmptyPage(s.PageHeader);
    // 10, 11: the word index has been loading since the window was made; a
    // wait for it lets the engine's work on this thread go on meanwhile.
    const SetLocation set{s.DictName, s.DictName};
    s.LoadedSet = stampSet(set);
    takeWordIndex(set, *s.Words);
    // The close words' index, only where the user chose them.
    if (s.CloseWords)
        s.CloseWords->build(*s.Words);
    openArticleFile(set, s.Articles);
    // 12
    if (s.WindowedMode) {
        ShowWordWindow(0);
    } else {
        FillWordList();
        // Row 0 is current already: going through row 1 shows entry 0.
        StringGrid1->setRow(1);
        StringGrid1->setRow(0);
        ComboBox1->setText(QString());
    }
    // 13, 14, 15
    installDoubleClickHook();
    m_keyboardLayout->activate();
    s.StartupDone = true;
}

void TForm1::takeWordIndex(const SetLocation &set, WordIndex &words)
{
    const std::unique_ptr<WordIndexPreload> preload = std::move(m_wordIndexPreload);
    if (preload && preload->path() == set.wordIndexPath())
        preload->takeInto(words);
    else
        loadWordIndex(set, words);
}

void TForm1::terminateApplication()
{
    m_terminationRequested = true;
    // The window is never put on the screen, and no shut-down step runs.
    setAttribute(Qt::WA_DontShowOnScreen);
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TForm1::closeAsUser()
{
    // The start-up sequence lets events run while it waits for the word
    // index; a close there would free what its later steps use.
    if (m_startupRunning)
        m_closeAfterStartup = true;
    else
        close();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_terminationRequested) {
        event->accept();
        return;
    }
    if (reportErrors([this] { FormClose(); }))
        event->accept();
    else
        event->ignore(); // the window stays open; closing again tries again
}

bool TForm1::FormClose()
{
    saveHistory();
    m_zoom->saveIfChanged();
    ProgramState &s = programState();
    s.Words.reset();
    s.Articles.close();
    return true;
}
