// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include "event_wait.h"
#include "fulltext/index_builder.h"
#include "fulltext/index_location.h"
#include "fulltext_ui/search_window.h"
#include "main_window_fixture.h"
#include "store/open_set.h"

using namespace Qt::StringLiterals;

namespace search_fixture {

// Six entries in headword order, so entryOf gives 0 to 5.
std::vector<SetEntry> entries()
{
    return {
        {u"БАЛКОН"_s, u"<b>БАЛКОН</b>, -а, м. Площадка на стене дома, огороженная перилами."_s},
        {u"ДОМ"_s, u"<b>ДОМ</b>, -а, м. Жилое здание; <i>разг.</i> изба."_s},
        {u"ИЗБА"_s, u"<b>ИЗБА</b>, -ы, ж. Деревянный крестьянский дом."_s},
        {u"КОНЬ"_s, u"<b>КОНЬ</b>, -я, м. То же, что лошадь."_s},
        {u"ЛОШАДЬ"_s, u"<b>ЛОШАДЬ</b>, -и, ж. Крупное животное; лошади везут телегу."_s},
        {u"ТЕЛЕГА"_s, u"<b>ТЕЛЕГА</b>, -и, ж. Повозка, её везут лошадью."_s},
    };
}

int entryOf(const QString &headword)
{
    // The list is rebuilt and searched linearly on each call: "КОНЬ" gives 3, and an unknown
    // headword gives -1.
    const std::vector<SetEntry> all = entries();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].headword == headword)
            return int(i);
    }
    return -1;
}

void writeIndexedSet(MainWindowFixture &fixture, bool letterIndex)
{
    // letterIndex is passed to writeSet as its windowed flag.
    fixture.writeSet(entries(), letterIndex);
    const SetLocation set{fixture.path(u"glossa"_s), u"glossa"_s};
    // The index is built at the path beside the set, under the fixture's "glossa" folder, with the
    // same set name removeCachedIndex uses.
    buildFullTextIndex(set, indexPathBesideSet(set));
}

SearchWindow *openByKey(MainWindow *form, const std::function<void(SearchWindow *)> &made)
{
    QWidget *focus = QApplication::focusWidget();
    // The shortcut goes to whatever has the focus, so it takes the same path a user's key does;
    // when nothing is focused it goes to the main window.
    QTest::keyClick(focus ? focus : form, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    SearchWindow *window = form->searchWindow();
    // made runs before the wait below, so it can act on the window before it is shown.
    if (window && made)
        made(window);
    // Both the visibility and the query line's focus must come true within the wait, or null is
    // returned.
    if (!window || !waitUntil([window] { return window->isVisible() && window->queryLine()->hasFocus(); }))
        return nullptr;
    return window;
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        const auto key = Qt::Key(c == u' ' ? int(Qt::Key_Space) : int(c.toUpper().unicode()));
        // Unlike the query-box typeText, these are direct QTest key events to the widget, with no
        // event processing between keys.
        QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
    }
}

bool waitForResults(SearchWindow *window)
{
    // If no query is running, this is true at once.
    return waitUntil([window] { return !window->searching(); });
}

void removeCachedIndex(const QString &setFolder)
{
    const QString path = indexPathInCache(SetLocation{setFolder, u"glossa"_s});
    // The whole folder holding the cached index is removed, not only the index file.
    QDir(QFileInfo(path).path()).removeRecursively();
}

} // namespace search_fixture
