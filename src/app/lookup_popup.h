// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "app/settings_file.h"

class QAbstractButton;
class QMouseEvent;
class QTimer;
class ArticleContextMenu;
class ArticleView;
class MainWindow;
class SelectionLookup;

// The small window at the pointer that shows the article of a word handed
// over with --popup, without raising the main window. It works with the main
// window's opened set, search choices and zoom, and its article view shares
// the main window's web engine profile, so the engine is warm when it opens.
//
// Esc or a click outside closes it; a double-click on a word in it looks the
// word up in it, the headword on show going to the top of the main window's
// history as a look-up from the article does; Ctrl+Enter or its button shows
// the entry in the main window and closes it. It is made once and hidden
// between uses. Its size is remembered in [Popup] of the settings file, and
// written only when the user changed it.
class LookupPopup final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LookupPopup)

public:
    static constexpr QSize DefaultSize{440, 300};
    static constexpr QSize MinimumSize{220, 120};
    // The notice for a text that finds no entry.
    static QString notFoundNotice(const QString &text);

    explicit LookupPopup(MainWindow &form, const QString &settingsPath = SettingsFilePath);
    ~LookupPopup() override;

    // Opens at the pointer (or moves there when open) with the article of the
    // entry that `text`, cleaned already, finds as the main window's search
    // would; with a notice when it finds none.
    void popUpWithLookUp(const QString &text);
    // Opens at the pointer with a short notice in the place of the article.
    void popUpWithNotice(const QString &text);

    // The entry on show; -1 with a notice.
    int32_t entry() const { return m_entry; }
    const QString &headword() const { return m_headword; }
    ArticleView *articleView() const { return m_view; }
    QAbstractButton *mainWindowButton() const { return m_mainWindowButton; }
    QWidget *sizeGrip() const { return m_grip; }

    // Ctrl+Enter, the button: closes the popup, and the main window shows the
    // entry as it shows a word handed over to it and comes to the front.
    void showInMainWindow();

Q_SIGNALS:
    // A double-click in the popup looked this text up.
    void lookedUp(const QString &text);

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lookUpInPopup(const QString &text);
    int32_t find(const QString &text) const;
    void showEntry(int32_t entry);
    void showNotice(const QString &text);
    void popUpAtPointer();
    bool lookUpOnDoubleClick(QObject *watched, QMouseEvent *event, const std::function<bool()> &callNext);

    MainWindow &m_form;
    QString m_settingsPath;
    ArticleView *m_view = nullptr;
    ArticleContextMenu *m_contextMenu = nullptr;
    QAbstractButton *m_mainWindowButton = nullptr;
    QWidget *m_grip = nullptr;
    QTimer *m_lookUpTick = nullptr;
    SelectionLookup *m_selectionLookup = nullptr;
    int m_doubleClickFilter = 0;
    int32_t m_entry = -1;
    QString m_headword;
    // The size in the settings file, and whether the user resized the popup
    // since it opened.
    std::optional<QSize> m_rememberedSize;
    bool m_resizedByUser = false;
};
