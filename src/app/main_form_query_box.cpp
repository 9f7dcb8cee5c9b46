// The search and the query box's handlers.

#include <QLineEdit>
#include <QScopeGuard>

#include "app/MainForm.h"
#include "app/program_state.h"
#include "lookup/chosen_search.h"
#include "lookup/close_words.h"
#include "lookup/query_box.h"

namespace {

// The user's close-word index, built from the word index on show if it is not yet.
const CloseWordIndex *closeWordsOf(ProgramState &s)
{
    if (!s.CloseWords)
        return nullptr;
    if (!s.CloseWords->isBuiltFrom(*s.Words))
        s.CloseWords->build(*s.Words);
    return s.CloseWords.get();
}

} // namespace

void TForm1::ComboBox1Change()
{
    ProgramState &s = programState();
    if (!s.Words)
        return;
    // Without the user's word forms and close words this is the prefix search alone.
    const SearchChoices choices{s.WordForms.get(), closeWordsOf(s)};
    const int32_t entry = searchWithChoices(*s.Words, s.WindowedMode, s.Letters, ComboBox1->text(), choices).entry;
    if (entry < 0)
        return;
    s.ClearQueryOnSelect = false;
    // On again also when the move fails.
    const auto restore = qScopeGuard([&s] { s.ClearQueryOnSelect = true; });
    if (s.WindowedMode)
        ShowWordWindow(entry);
    else
        CentreOnRow(entry);
}

void TForm1::ComboBox1KeyDown(int key)
{
    if (key == Qt::Key_Shift)
        ComboBox1->setText(QString());
}

void TForm1::ComboBox1MouseEnter()
{
    if (!programState().StartupDone || searchWindowIsActive())
        return;
    StringGrid1MouseMove();
}

void TForm1::StringGrid1MouseMove()
{
    // The pointer passing over this window leaves the search window active.
    if (searchWindowIsActive())
        return;
    ComboBox1->setFocus(Qt::MouseFocusReason);
    // In an inactive window the box becomes only the window's focus widget;
    // the keyboard focus follows where the window system lets the window
    // become active.
    if (!isActiveWindow())
        activateWindow();
    ComboBox1->putCaretAtEnd();
}

bool TForm1::queryBoxIsActive() const
{
    const QWidget *active = focusWidget();
    if (active == ComboBox1->lineEdit())
        active = ComboBox1;
    return active && active->objectName() == QLatin1String("ComboBox1");
}
