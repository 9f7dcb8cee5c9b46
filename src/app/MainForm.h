#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QShortcut;
class QMouseEvent;
class QFrame;
class QMenu;
class QTimer;
class QToolButton;
class PanelSplitter;
class TComboBox;
class TEmbeddedWB;
class TStringGrid;
class WordIndex;
class WordIndexPreload;
struct SetLocation;
class RussianKeyboardLayout;
class SelectionLookup;
class ZoomControl;
class FindBar;
class SearchWindow;
struct FullTextQuery;

// The main window: query box and word list on the left, the article view on
// the right. Its handlers keep the names of the window's events; each one is
// a boundary where errors end in the error report.
class TForm1 final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Controls. EmbEdge is the view's sunken 2-pixel edge inside the right
    // panel; the view fills it.
    QWidget *BasePanel = nullptr, *LeftPanel = nullptr;
    PanelSplitter *Splitter1 = nullptr;
    TComboBox *ComboBox1 = nullptr;
    TStringGrid *StringGrid1 = nullptr;
    QToolButton *SpeedButtonHelp = nullptr;
    QTimer *TimerHookMouse = nullptr, *TimerFocusWB = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Copy1 = nullptr;
    TEmbeddedWB *Emb = nullptr;
    QFrame *RightPanel = nullptr, *EmbEdge = nullptr;

    // Event handlers. The start-up sequence runs once, when the window is
    // first shown: steps 1 to 4 (the caption and the dictionary set's files)
    // in startupBeforeShow() before the window reaches the screen, so that a
    // missing set shows its box alone; FormShow() runs the rest from the show
    // event, before the window is drawn.
    void startupBeforeShow();
    void FormShow();
    bool FormClose();
    void StringGrid1SelectCell(int row);
    void ComboBox1Change();
    void Copy1Click();
    void TimerHookMouseTimer();
    bool DoubleClickHook(QMouseEvent *event, const std::function<bool()> &callNext);
    void TimerFocusWBTimer();
    void SpeedButtonHelpClick();
    void StringGrid1MouseMove();
    void ComboBox1MouseEnter();
    void ComboBox1KeyDown(int key);

    // The word list's operations.
    void FillWordList();
    void CentreOnRow(int32_t target);
    void ShowWordWindow(int32_t target);

    // Puts the headword on show at the top of the history.
    void PushHistory();

    // The view's rectangle on the screen; a point counts as inside only
    // strictly within its edges.
    QRect viewScreenRect() const;
    static bool strictlyInside(const QRect &rect, const QPoint &point);

    // Closes the window as the user's close box does: the shut-down steps run
    // and the history is written. Asked during the start-up sequence, it
    // closes right after it. For requests from outside the window.
    void closeAsUser();
    // The first show runs start-up steps 1 to 4 first; a missing set keeps
    // the window off the screen.
    void setVisible(bool visible) override;

    // Whether the program asked to end (the missing-set path).
    bool terminationRequested() const { return m_terminationRequested; }

    // The article's zoom, remembered in the settings file.
    ZoomControl *zoom() const { return m_zoom; }
    // Find in the article (Ctrl+F), in a bar under the view.
    FindBar *findBar() const { return m_findBar; }
    // Closes the find bar, its highlights gone; for windows of ours that
    // show something in the article.
    void closeFindBar();
    // The search window "Поиск по статьям" (Ctrl+Shift+F), made on first use;
    // null before.
    SearchWindow *searchWindow() const;
    void openSearchWindow();
    // Moves the word list to the entry as a search hit does, and marks the
    // query's words in its article; the history stays as it is.
    void showSearchResult(int32_t entry, const FullTextQuery &query);

Q_SIGNALS:
    // The list's select handler ran for a row (before the row changed).
    void selectCellRan(int row);
    // A look-up from the article ran with this text.
    void selectionLookedUp(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void connectHandlers();
    void layoutBasePanel();
    void layoutLeftPanel();
    void layoutSplitter();
    void layoutRightPanel();
    void applyMinimumOuterSize();
    void loadHistory();
    void takeWordIndex(const SetLocation &set, WordIndex &words);
    void saveHistory();
    void installDoubleClickHook();
    void lookUpFromArticle(const QString &text);
    void moveListBy(int step);
    int32_t rowToEntry(int row) const;
    QString rowText(int row) const;
    bool queryBoxIsActive() const;
    void createSearchShortcut();
    bool searchWindowIsActive() const;
    void terminateApplication();

    // The word index of the default set, loading from the window's creation
    // on, while the web engine starts; start-up takes it at its step.
    std::unique_ptr<WordIndexPreload> m_wordIndexPreload;
    RussianKeyboardLayout *m_keyboardLayout = nullptr;
    int m_doubleClickHook = 0;
    int32_t m_rowBase = 0; // entry shown in row 0
    int32_t m_filledRows = 0; // rows that show a headword
    bool m_historyLoaded = false;
    bool m_splitterPlaced = false;
    bool m_formShown = false;
    bool m_startupRunning = false;
    bool m_closeAfterStartup = false;
    bool m_setChecked = false; // startup steps 1 to 4 ran to their end
    bool m_setCheckRan = false;
    bool m_terminationRequested = false;
    bool m_minimumSizeApplied = false;
    SelectionLookup *m_selectionLookup = nullptr;
    ZoomControl *m_zoom = nullptr;
    FindBar *m_findBar = nullptr;
    QShortcut *m_searchShortcut = nullptr;
    QPointer<SearchWindow> m_searchWindow;
};
