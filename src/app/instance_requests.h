// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "instance/instance_request.h"

class QWidget;
class SingleInstance;
class MainWindow;
class LookupPopup;

// What the main window offers to look-ups that come from outside it: the
// word the program was started with, and the requests of later starts.
class LookupWindow
{
public:
    virtual ~LookupWindow() = default;

    // Whether the start-up sequence has run to its end: before that,
    // look-ups wait.
    virtual bool readyForLookups() const = 0;
    // Calls `run` (in `context`) once the start-up sequence has run to its end.
    virtual void callWhenReady(QObject *context, const std::function<void()> &run) = 0;
    // As if the reader had typed `text` into the query box: the list moves
    // and its article shows; nothing enters the history.
    virtual void showAsTyped(const QString &text) = 0;
    // As a look-up from the article: the headword on show goes to the top of
    // the history, then the query box holds `text` and the search runs.
    virtual void lookUpFromOutside(const QString &text) = 0;
    // Opens the search window "Поиск по статьям" holding `text`, which it
    // searches.
    virtual void searchArticles(const QString &text) = 0;
    // The top-level window to bring to the front.
    virtual QWidget *topLevel() = 0;
    // The text of the primary selection (true) or of the clipboard (false).
    virtual QString selectedText(bool primarySelection) const = 0;
    // A short notice in the place of the article; nothing else changes.
    virtual void showNotice(const QString &text) = 0;
    // The popup at the pointer with the article `text` finds, or with a
    // notice; the main window stays as it is.
    virtual void popUpLookUp(const QString &text) = 0;
    virtual void popUpNotice(const QString &text) = 0;
    // Closes the popup where it is open.
    virtual void closePopup() = 0;
};

// The main window's public operations seen as a LookupWindow.
class MainWindowLookups final : public LookupWindow
{
public:
    explicit MainWindowLookups(MainWindow &form)
        : m_form(form)
    {
    }

    bool readyForLookups() const override;
    void callWhenReady(QObject *context, const std::function<void()> &run) override;
    void showAsTyped(const QString &text) override;
    void lookUpFromOutside(const QString &text) override;
    void searchArticles(const QString &text) override;
    QWidget *topLevel() override;
    QString selectedText(bool primarySelection) const override;
    void showNotice(const QString &text) override;
    void popUpLookUp(const QString &text) override;
    void popUpNotice(const QString &text) override;
    void closePopup() override;

    // The popup, made on first use; a child of the main window.
    LookupPopup *lookupPopup();

private:
    MainWindow &m_form;
    QPointer<LookupPopup> m_popup;
};

// Feeds the window the look-ups from outside it, once its start-up is done,
// in the order they came, and tells the folder's SingleInstance when the
// window closes, so that later starts wait for it instead of handing over.
// The text of each is cleaned as a look-up from the article is; one with
// nothing left to look up only raises the window. A full-text request opens
// the search window with its text instead. A request for the popup shows its
// article (or its notice) at the pointer and leaves the main window as it
// is; at start-up the window starts as usual under it.
class InstanceRequests final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstanceRequests)

public:
    // `instance` may be null (no hand-overs to take).
    InstanceRequests(std::unique_ptr<LookupWindow> window, SingleInstance *instance, QObject *parent = nullptr);
    ~InstanceRequests() override;

    // What the program was started with (a word, or the selection or the
    // clipboard), shown as if typed.
    void showAtStartup(const InstanceRequest &request);
    void showAtStartup(const QString &word)
    {
        InstanceRequest request;
        request.word = word;
        showAtStartup(request);
    }
    // A request handed over by a later start.
    void take(const InstanceRequest &request);

    // Requests waiting for the end of start-up.
    qsizetype pending() const { return m_pending.size() + (m_startup ? 1 : 0); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runWhenReady();
    // The text a request asks for, cleaned; empty when there is none.
    QString textOf(const InstanceRequest &request) const;
    // Serves a request for the popup that has something to show; false for
    // any other.
    bool popUp(const InstanceRequest &request, const QString &word);

    std::unique_ptr<LookupWindow> m_window;
    QPointer<SingleInstance> m_instance;
    std::optional<InstanceRequest> m_startup;
    QList<InstanceRequest> m_pending;
    bool m_waitingForStartup = false;
};
