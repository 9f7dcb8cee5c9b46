// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window_fixture.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFile>
#include <QTest>

#include <QTimer>
#include <QWebEnginePage>
#include <QWindow>

#include <memory>
#include <optional>

#include "event_wait.h"
#include "platform_gui/error_report.h"
#include "view/article_view.h"

// Returns an invalid QVariant if the result has not come within 5 s.
QVariant runJavaScript(ArticleView *view, const QString &script)
{
    // Shared with the callback, which may come after the wait has given up.
    auto result = std::make_shared<std::optional<QVariant>>();
    // The lambda holds its own copy of the shared pointer, so a late callback writes into storage
    // that still exists.
    view->page()->runJavaScript(script, [result](const QVariant &value) { *result = value; });
    if (!waitUntil([&] { return result->has_value(); }, 5000))
        return {};
    return **result;
}

// The current directory is stored before the fixture moves into its temporary folder, so the
// destructor can move back.
MainWindowFixture::MainWindowFixture()
    : m_previousDir(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
    // From here on, error reports and plain messages are appended to the lists and not shown.
    setErrorReportSink([this](const QString &text) { errors.append(text); });
    setPlainMessageSink([this](const QString &text) { plainMessages.append(text); });
}

MainWindowFixture::~MainWindowFixture()
{
    // A window that start-up asked to end, or that is not shown, is not closed. If the close is
    // refused, the reset below still destroys the window.
    if (m_form && m_form->isVisible() && !m_form->terminationRequested()) {
        // Leave the way the user does, but never keep a window that refuses.
        m_form->close();
    }
    // The window is destroyed before the sinks are cleared, so reports made while it is torn down
    // still reach the lists.
    m_form.reset();
    setErrorReportSink({});
    setPlainMessageSink({});
    // The old directory is restored before the destructor of m_dir removes the temporary folder.
    QDir::setCurrent(m_previousDir);
}

std::vector<SetEntry> MainWindowFixture::entries(const QStringList &headwords)
{
    std::vector<SetEntry> result;
    result.reserve(size_t(headwords.size()));
    for (int i = 0; i < headwords.size(); ++i)
        result.push_back({headwords[i], headwords[i] + QStringLiteral(" — статья ") + QString::number(i)});
    return result;
}

QStringList MainWindowFixture::numberedHeadwords(int count, const QString &stem)
{
    QStringList headwords;
    headwords.reserve(count);
    for (int i = 0; i < count; ++i)
        headwords.append(stem + QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
    return headwords;
}

void MainWindowFixture::writeSet(const std::vector<SetEntry> &entries, bool letterIndex)
{
    SetWriterOptions options;
    options.letterIndex = letterIndex;
    // The set is always written as UTF-16, whatever the caller's entries.
    options.encoding = WordIndexEncoding::Utf16;
    SetWriter writer(path(QStringLiteral("glossa")), QStringLiteral("glossa"), options);
    for (const SetEntry &entry : entries)
        writer.add(entry.headword, entry.article);
    writer.finish();
}

void MainWindowFixture::writeFile(const QString &relative, const QByteArray &bytes)
{
    // The parent folders are created first, so a path such as "glossa/glossa.ogl" can be written
    // into a fresh directory.
    QDir(m_dir.path()).mkpath(QFileInfo(path(relative)).path());
    QFile file(path(relative));
    // If the file cannot be written, the whole test run stops here.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture file %s", qPrintable(relative));
}

void MainWindowFixture::writeSetWithBadThirdOffset()
{
    // Gives the UTF-16 code units of the text as raw bytes, two per character, with no mark and no
    // terminator.
    const auto utf16 = [](const QString &text) {
        return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    };
    // 22 and 36 match the article bytes after the two-byte mark, counting each article's two-byte
    // terminator. "АБАЖУР ..." has 10 characters, so (10 + 1) × 2 = 22. Adding "БАЛКОН" gives 22 +
    // (6 + 1) × 2 = 36.
    const QString lines = QStringLiteral("АБАЖУР\u2030"
                                         "22\r\nБАЛКОН\u2030"
                                         "36\r\nВЕТЕР\u2030"
                                         "abc\r\n");
    QByteArray articles("\xff\xfe", 2);
    for (const QString &article : {QStringLiteral("АБАЖУР ..."), QStringLiteral("БАЛКОН"), QStringLiteral("ВЕТЕР")})
        articles += utf16(article) + QByteArray(2, '\0');
    writeFile(QStringLiteral("glossa/glossa.ogl"), QByteArray("\xff\xfe", 2) + utf16(lines));
    writeFile(QStringLiteral("glossa/glossa.uvs"), articles);
}

MainWindow *MainWindowFixture::create()
{
    // The window is given the cache folder as it stands now, so wordIndexCache must be set before
    // this call.
    m_form = std::make_unique<MainWindow>(nullptr, wordIndexCache);
    return m_form.get();
}

void MainWindowFixture::show()
{
    m_form->show();
    // When start-up asked the program to end, the window may never be exposed, so there is nothing
    // to wait for.
    if (!m_form->terminationRequested() && !QTest::qWaitForWindowExposed(m_form.get()))
        qWarning("the main window was not exposed");
}

MainWindow *MainWindowFixture::start()
{
    create();
    show();
    return m_form.get();
}

bool MainWindowFixture::close()
{
    return m_form->close();
}

bool MainWindowFixture::doubleClickArmsLookUp()
{
    QTimer *tick = m_form->pointerWatch();
    // The window's creation arms this tick too. It has to stop first, or it would count as armed
    // by the double-click.
    if (!waitUntil([tick] { return !tick->isActive(); }, 5000))
        return false;
    const QPoint centre = m_form->articleView()->mapToGlobal(m_form->articleView()->rect().center());
    // The cursor is moved to where the click lands, in case the look-up reads the pointer's
    // position.
    QCursor::setPos(centre);
    QTest::mouseDClick(m_form->windowHandle(), Qt::LeftButton, {}, m_form->mapFromGlobal(centre));
    const bool armed = tick->isActive();
    // Stopping the tick keeps the armed look-up from running after this check.
    tick->stop();
    return armed;
}

QString MainWindowFixture::articleText()
{
    // Each call runs a script in the page. On timeout or with no body it gives an empty string.
    return runJavaScript(m_form->articleView(), QStringLiteral("document.body ? document.body.innerText : ''"))
        .toString();
}

bool MainWindowFixture::waitForArticle(const QString &text, int timeoutMs)
{
    // Every time the loop wakes, a new script reads the page text.
    return waitUntil([&] { return articleText().contains(text); }, timeoutMs);
}
