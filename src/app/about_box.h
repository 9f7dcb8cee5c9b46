// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;
class QPushButton;
class QUrl;

// The About box: the dictionary's name and version, its edition, the
// makers' notice and a button that opens the page of other dictionaries on
// the program's web site. It has neither a default nor a cancel button: Esc
// leaves it open, Enter or Space on the focused button clicks it.
class AboutBox final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutBox)

public:
    // Destroys itself once closed.
    explicit AboutBox(QWidget *parent = nullptr);

    // The address the site button opens.
    static QUrl otherDictionariesUrl();

    // Opens the page in the user's web browser; a failure is not reported
    // and the box stays open.
    void openSite();

    // The dictionary's name and version, its edition, the makers' notice, the
    // line that names the site, and the button that opens it.
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *editionLabel() const { return m_editionLabel; }
    QLabel *copyrightLabel() const { return m_copyrightLabel; }
    QLabel *siteLabel() const { return m_siteLabel; }
    QPushButton *siteButton() const { return m_siteButton; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_titleLabel = nullptr;
    QLabel *m_copyrightLabel = nullptr;
    QPushButton *m_siteButton = nullptr;
    QLabel *m_siteLabel = nullptr;
    QLabel *m_editionLabel = nullptr;
};

// The "?" button's action: a new About box each time, centred over the main
// window and modal; returns once the box has been closed (and destroyed).
void showAboutBox(QWidget *mainWindow);
