// The look-up history: read at start-up, kept in the query box's list,
// written at the close.

#include <QDir>

#include "app/MainForm.h"
#include "app/main_form_constants.h"
#include "app/program_state.h"
#include "lookup/query_box.h"
#include "store/dictionary_set.h"
#include "store/history_file.h"

using namespace main_form;

namespace {

QString historyFilePath()
{
    return HistoryFolder + u'/' + HistoryFileName;
}

} // namespace

void TForm1::loadHistory()
{
    if (!QDir(HistoryFolder).exists())
        QDir().mkdir(HistoryFolder); // a failure shows at the file step
    const QString path = historyFilePath();
    if (isFilePresent(path))
        ComboBox1->setListItems(loadHistoryFile(path));
    else
        saveHistoryFile(path, {});
    m_historyLoaded = true;
}

void TForm1::saveHistory()
{
    // A history that was never read is not written: that would replace the
    // user's file with an empty one after a failed start-up.
    if (m_historyLoaded)
        saveHistoryFile(historyFilePath(), ComboBox1->listItems());
}

void TForm1::PushHistory()
{
    const QString headword = programState().CurrentHeadword;
    if (ComboBox1->count() == 0) {
        ComboBox1->insertListItem(0, headword);
        return;
    }
    ComboBox1->insertListItem(0, headword);
    for (int i = 1; i < ComboBox1->count(); ++i) {
        if (QString::compare(ComboBox1->itemText(i), headword, Qt::CaseInsensitive) == 0) {
            ComboBox1->setCurrentIndex(0);
            ComboBox1->setText(ComboBox1->itemText(0));
            ComboBox1->removeListItem(i);
            ComboBox1->putCaretAtEnd();
            return;
        }
    }
    if (ComboBox1->count() > TComboBox::historyLimit)
        ComboBox1->removeListItem(TComboBox::historyLimit);
}
