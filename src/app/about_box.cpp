// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/about_box.h"

#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "app/icons.h"
#include "app/site.h"
#include "platform_gui/url_opener.h"

using namespace Qt::StringLiterals;

namespace {

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, int left, int top)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(left, top);
    label->adjustSize();
    return label;
}

} // namespace

AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(u"aboutBox"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"О программе"_s);
    setWindowIcon(aboutIcon());
    QFont font(u"Arial"_s);
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(280, 130);

    m_titleLabel = makeLabel(this, u"titleLabel"_s, u"Толковый словарь Глоссы 1.00"_s, 8, 8);
    m_editionLabel = makeLabel(this, u"editionLabel"_s, u"Издание 1.00"_s, 8, 24);
    m_copyrightLabel = makeLabel(this, u"copyrightLabel"_s, u"© Составители словаря, 2026"_s, 8, 39);
    m_siteLabel = makeLabel(this, u"siteLabel"_s, u"Другие словари на сайте программы "_s + SiteHost + u':', 8, 55);

    m_siteButton = new QPushButton(u"Перейти на сайт"_s, this);
    m_siteButton->setObjectName(u"siteButton"_s);
    m_siteButton->setGeometry(81, 85, 118, 22);
    // An auto-default button would become the default one while it has the focus.
    m_siteButton->setAutoDefault(false);
    m_siteButton->setDefault(false);
    connect(m_siteButton, &QPushButton::clicked, this, &AboutBox::openSite);
    m_siteButton->setFocus();
}

QUrl AboutBox::otherDictionariesUrl()
{
    return QUrl(u"https://"_s + SiteHost + u"/otherdic.html"_s);
}

void AboutBox::openSite()
{
    openUrl(otherDictionariesUrl());
}

void AboutBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // No cancel button: Esc leaves the box open.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // No default button either: Enter clicks the button that has the focus.
        if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (auto *button = qobject_cast<QPushButton *>(focusWidget())) {
                button->click();
                event->accept();
                return;
            }
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void showAboutBox(QWidget *mainWindow)
{
    // Qt centres a dialog over its parent's window when it is shown; exec()
    // deletes a WA_DeleteOnClose dialog once it returns.
    auto *about = new AboutBox(mainWindow);
    about->exec();
}
