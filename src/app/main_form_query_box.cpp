// The search and the query box's handlers.

#include <QLineEdit>
#include <QScopeGuard>

#include "app/MainForm.h"
#include "app/program_state.h"
#include "lookup/query_box.h"
#include "lookup/search.h"
#include "lookup/word_form_search.h"

void TForm1::ComboBox1Change()
{
    ProgramState &s = programState();
    if (!s.Words)
        return;
    // Without the user's word forms this is the prefix search alone.
    const int32_t entry = searchWithWordForms(*s.Words, s.WindowedMode, s.Letters, ComboBox1->text(), s.WordForms.get())
                              .entry;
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
