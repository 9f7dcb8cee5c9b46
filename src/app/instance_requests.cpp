// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/instance_requests.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "app/lookup_popup.h"
#include "app/main_window.h"
#include "fulltext_ui/search_window.h"
#include "instance/single_instance.h"
#include "lookup/lookup_text.h"
#include "platform_gui/error_report.h"
#include "platform_gui/window_activation.h"
#include "widgets/query_box.h"

namespace {

QString noticeFor(const InstanceRequest &request)
{
    // Called only for a request with no word that asked for the selection or the clipboard; a
    // selection request gets the first wording, a clipboard request the second.
    return request.selection ? QStringLiteral("Ничего не выделено.") : QStringLiteral("В буфере обмена нет текста.");
}

} // namespace

bool MainWindowLookups::readyForLookups() const
{
    // Look-ups wait until start-up has finished, and are never run once the program has asked to
    // end.
    return m_form.startupDone() && !m_form.terminationRequested();
}

void MainWindowLookups::showAsTyped(const QString &text)
{
    m_form.queryBox()->setText(text);
    m_form.onQueryEdited();
}

void MainWindowLookups::lookUpFromOutside(const QString &text)
{
    // Unlike showAsTyped, the headword on show is put on the history first.
    m_form.addToHistory();
    m_form.queryBox()->setText(text);
    m_form.onQueryEdited();
}

void MainWindowLookups::searchArticles(const QString &text)
{
    m_form.openSearchWindow();
    // The text goes in only when a search window exists after the open call.
    if (SearchWindow *window = m_form.searchWindow())
        window->queryLine()->setText(text);
}

void MainWindowLookups::callWhenReady(QObject *context, const std::function<void()> &run)
{
    // The connection fires once, at the next startupFinished, and then disconnects; it is dropped
    // if the context object is destroyed first.
    QObject::connect(&m_form, &MainWindow::startupFinished, context, run, Qt::SingleShotConnection);
}

QWidget *MainWindowLookups::topLevel()
{
    return &m_form;
}

QString MainWindowLookups::selectedText(bool primarySelection) const
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // Where the platform has no primary selection the result is empty, which later becomes a
    // notice.
    if (primarySelection && !clipboard->supportsSelection())
        return {};
    return clipboard->text(primarySelection ? QClipboard::Selection : QClipboard::Clipboard);
}

void MainWindowLookups::showNotice(const QString &text)
{
    m_form.showNotice(text);
}

LookupPopup *MainWindowLookups::lookupPopup()
{
    // Made on first use and reused for every later popup.
    if (!m_popup)
        m_popup = new LookupPopup(m_form);
    return m_popup;
}

void MainWindowLookups::popUpLookUp(const QString &text)
{
    lookupPopup()->popUpWithLookUp(text);
}

void MainWindowLookups::popUpNotice(const QString &text)
{
    lookupPopup()->popUpWithNotice(text);
}

void MainWindowLookups::closePopup()
{
    if (m_popup && m_popup->isVisible())
        m_popup->close();
}

InstanceRequests::InstanceRequests(std::unique_ptr<LookupWindow> window, SingleInstance *instance, QObject *parent)
    : QObject(parent)
    , m_window(std::move(window))
    , m_instance(instance)
{
    if (m_instance)
        connect(m_instance, &SingleInstance::requestReceived, this, &InstanceRequests::take);
    // The window's Close events are watched to tell the single-instance object that the program is
    // closing.
    m_window->topLevel()->installEventFilter(this);
}

InstanceRequests::~InstanceRequests() = default;

void InstanceRequests::showAtStartup(const InstanceRequest &request)
{
    // A request that names no word and asks for neither the selection nor the clipboard shows
    // nothing at start-up.
    if (request.word.isEmpty() && !request.selection && !request.clipboard)
        return;
    m_startup = request;
    runWhenReady();
}

QString InstanceRequests::textOf(const InstanceRequest &request) const
{
    if (request.selection || request.clipboard)
        return cleanLookupText(m_window->selectedText(request.selection));
    return cleanLookupText(request.word);
}

void InstanceRequests::take(const InstanceRequest &request)
{
    m_pending.append(request);
    runWhenReady();
}

void InstanceRequests::runWhenReady()
{
    if (pending() == 0)
        return;
    if (!m_window->readyForLookups()) {
        // The flag keeps a single wait connection however many requests arrive before start-up
        // ends; when it fires, one run handles all of them.
        if (!m_waitingForStartup) {
            m_waitingForStartup = true;
            m_window->callWhenReady(this, [this] {
                m_waitingForStartup = false;
                runWhenReady();
            });
        }
        return;
    }
    if (m_startup) {
        // Cleared as it is taken, so the start-up request is handled once even if this runs again.
        const InstanceRequest request = *std::exchange(m_startup, std::nullopt);
        const QString word = textOf(request);
        // Under a popup the window shows what it shows at any start.
        if (!popUp(request, word)) {
            // Full-text search wins over a plain look-up; an empty text with a selection or
            // clipboard request shows a notice.
            if (!word.isEmpty() && request.fullText)
                reportErrors([&] { m_window->searchArticles(word); });
            else if (!word.isEmpty())
                reportErrors([&] { m_window->showAsTyped(word); });
            else if (request.selection || request.clipboard)
                reportErrors([&] { m_window->showNotice(noticeFor(request)); });
        }
    }
    // Requests from other starts run in arrival order, after the start-up one.
    while (!m_pending.isEmpty()) {
        const InstanceRequest request = m_pending.takeFirst();
        const QString word = textOf(request);
        if (popUp(request, word))
            continue;
        // The window comes to the front: a popup left open would hold the pointer.
        m_window->closePopup();
        activateForRequest(m_window->topLevel(), request.activationToken);
        if (!word.isEmpty() && request.fullText)
            reportErrors([&] { m_window->searchArticles(word); });
        else if (!word.isEmpty())
            reportErrors([&] { m_window->lookUpFromOutside(word); });
        else if (request.selection || request.clipboard)
            reportErrors([&] { m_window->showNotice(noticeFor(request)); });
    }
}

bool InstanceRequests::popUp(const InstanceRequest &request, const QString &word)
{
    // A popup with nothing to show is a plain request: the window comes to the front.
    if (!request.popup || (word.isEmpty() && !request.selection && !request.clipboard))
        return false;
    if (!word.isEmpty())
        reportErrors([&] { m_window->popUpLookUp(word); });
    else
        reportErrors([&] { m_window->popUpNotice(noticeFor(request)); });
    return true;
}

bool InstanceRequests::eventFilter(QObject *watched, QEvent *event)
{
    if (m_instance && watched == m_window->topLevel() && event->type() == QEvent::Close) {
        // From here on later starts wait until the history is written and the
        // name let go. A close the window refuses takes hand-overs again.
        m_instance->setClosing(true);
        // Runs after the close has been handled: a window still visible means the close was
        // refused, so hand-overs are taken again.
        QTimer::singleShot(0, this, [this] {
            if (m_instance && m_window->topLevel()->isVisible())
                m_instance->setClosing(false);
        });
    }
    return QObject::eventFilter(watched, event);
}
