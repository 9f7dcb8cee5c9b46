// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "app/main_window.h"
#include "store/set_writer.h"

class ArticleView;

// Runs a script in the view's page and waits up to 5 s for its result.
QVariant runJavaScript(ArticleView *view, const QString &script);

// A working directory of its own with a dictionary set, and the main window
// started in it. Error reports and plain messages are recorded, not shown.
class MainWindowFixture
{
public:
    MainWindowFixture();
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture &) = delete;
    MainWindowFixture &operator=(const MainWindowFixture &) = delete;

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Entries whose article is "<HEADWORD> — статья n".
    static std::vector<SetEntry> entries(const QStringList &headwords);
    // Headwords "СЛОВО0000" ... for n entries.
    static QStringList numberedHeadwords(int count, const QString &stem = QStringLiteral("СЛОВО"));

    // Writes glossa/glossa.ogl, .uvs and, with a letter index, .dvc.
    void writeSet(const std::vector<SetEntry> &entries, bool letterIndex = false);
    void writeFile(const QString &relative, const QByteArray &bytes);
    // АБАЖУР, БАЛКОН, ВЕТЕР (articles "АБАЖУР ...", "БАЛКОН", "ВЕТЕР"), the
    // third with the end offset "abc", which is no number.
    void writeSetWithBadThirdOffset();

    // Creates and shows the main window; waits until it is exposed unless
    // start-up ended the program.
    MainWindow *start();
    // The same in two steps, to watch the window's signals from the start.
    MainWindow *create();
    void show();
    MainWindow *form() const { return m_form.get(); }
    // Closes the window as the user does; false when it stayed open.
    bool close();

    // Whether a left double-click at the view's centre arms the look-up's
    // tick, that is, whether the double-click filter is in place. Waits for
    // the tick of the window's creation to pass first, and stops the tick
    // it armed so that no look-up follows.
    bool doubleClickArmsLookUp();

    // Waits until the view shows a page whose text contains `text`.
    bool waitForArticle(const QString &text, int timeoutMs = 10000);
    // The text of the page on show.
    QString articleText();

    QStringList errors;
    QStringList plainMessages;
    // The folder of the word index's cache files the window is made with;
    // none by default.
    QString wordIndexCache;

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
    std::unique_ptr<MainWindow> m_form;
};
