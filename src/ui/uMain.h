#pragma once

#include "Carry.h"
#include "ClipboardText.h"
#include "ComparisonTable.h"
#include "CsvTable.h"
#include "Fill.h"
#include "NativePath.h"
#include "OpenTranslation.h"
#include "Review.h"
#include "StrDiagnostics.h"
#include "uTarvStrIo.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;

namespace ui {

class Dialogs;
struct SaveAnswer;
struct SaveRequest;
class FilterBar;
class FindingsList;
class TableModel;

// The key of the last sort that a column click asked for: its magnitude names the column (1 "#" to 5
// "前テキスト"), a negative key sorts descending. 0 until the first click; neither a merge nor Clear changes it.
extern std::int32_t SortKey;

// PathBytes(), a file name as the file functions take it, is in NativePath.h.
// The file types of the prompts for STR files.
QStringList StrFileTypes();
// What the carry says once done: "書込：N 引継：K 未翻訳：M" and its warnings, a line each.
QString CarrySummary(const translation::CarryCounts& counts);

// The main window fmMain: the comparison table in the list LstView with the filter bar above its headings, the
// bottom bar with Close, Save, Clear, the row count, the note of a file's findings and the progress bar, and the
// list's context menu. Files dropped anywhere on it, chosen in Open or named on the command line are merged into
// the table.
class TfmMain final : public QWidget {
    Q_OBJECT
public:
    // `dialogs` shows the boxes and the save prompt; `settingsFile` is the path of velbrook.ini.
    TfmMain(Dialogs& dialogs, QString settingsFile, QWidget* parent = nullptr);
    ~TfmMain() override;

    // The handlers. Events run them inside Guard(); a test may call them the same way.
    void FormCreate();
    void FormDestroy();
    void WMDropFiles(const QStringList& files);
    void BtnSaveClick();
    void BtnCloseClick();
    void BtnClearClick();
    void LstViewColumnClick(int column);
    void SellAllClick();
    void IDClick();
    void TEXTClick();
    void STR1Click();
    void BtnFindingsClick();
    // uMainFiles.cpp: Open (Ctrl+O), the files of the command line, the CSV export, the carried translation.
    void OpenClick();
    void OpenFiles(const QStringList& files);
    void CSV1Click();
    // Carries an old translation over to the table's new original and saves it, then its to-do list as CSV.
    void CarryClick();
    // uMainTranslator.cpp: reviews a translation against the table's new original; fills a translation with the
    // texts of its filled to-do list and saves it.
    void ReviewClick();
    void FillClick();
    // uMainFilter.cpp: the filter bar changed; Ctrl+F; F3 and Shift+F3.
    void FilterChange();
    void FindTextClick();
    void NextChangeClick();
    void PrevChangeClick();
    // uMainTranslation.cpp: the translation open beside the table. Opens a translation file over the table's new
    // original, with the original it was made from: the carry's pairing and states, in two more columns.
    void OpenTranslationClick();
    // Opens `translationFile`, made from `originalFile` (empty: the file the carry offers), with the carry's summary
    // box; the command line's --translation.
    void OpenTranslationFiles(const QString& translationFile, const QString& originalFile);
    // Writes the open translation: the first time of a new version's translation to a file the user names, else
    // to the file it came from or was last saved to. False where nothing was written (cancelled, none open).
    bool SaveTranslationClick();
    void UndoClick();
    void RedoClick();
    // Fills the 訳文 of the selected rows with the lines of the clipboard, one a row, as one edit.
    void PasteClick();
    // Writes the current row's suggestion into its 訳文.
    void TakeSuggestionClick();
    // Edits the 訳文 of the current row in place.
    void EditTranslationClick();
    const translation::OpenTranslation* Translation() const noexcept { return open_.get(); }
    // uMainHelp.cpp: F1 and ヘルプ open the user's guide in the user's language in the system's browser; where it
    // is not installed, a box says where it should be.
    void HelpClick();
    // The folder the guide is looked for from: the program's own unless set (tests set another).
    void SetProgramFolder(const QString& folder) { programFolder_ = folder; }

    bool IsStrFile(const QString& fileName) const;
    // The beep and the box for a file that fails the format check; a file that begins with UTF-8's byte order mark
    // gets a second line that says what to do.
    void NotStrFile(const std::string& path);
    // Merges a loaded file's entries into the table, with the progress bar, the beep and the summary box.
    // `beforeSummary`, where set, runs once the rows are merged, before the summary box.
    void MergeStrings(strio::PackedStrList list, const std::function<void()>& beforeSummary = {});
    // Shows the note of what the reader passed over in the file `fileName` (as shown), or none when it found nothing.
    void ShowFindings(const QString& fileName, std::vector<strio::Finding> findings);
    // Shows the note and the list of a review's findings about the file `fileName`, or none when there are none.
    void ShowFindings(const QString& fileName, std::vector<translation::ReviewFinding> findings);
    // Selects and shows the row of a chosen finding: the row numbered `number` where that is given, else the first
    // row in display order with the ID `id` (as the merge matches IDs).
    void SelectFindingRow(const QByteArray& id, long long number);

    // The pass that lists what the reader passes over in a dropped file, run beside the merge once the file has
    // passed the format check, on a thread that gives way to the merge. Its note is shown before the summary box
    // when the pass is done by then, otherwise as soon as it is. Tests replace it; a pass set here reads on to
    // its end, a stoppable one is told to stop when its findings are no longer wanted (a later drop, Clear, the
    // window closing), which then waits for it to end.
    using FindingsPass = std::function<std::vector<strio::Finding>(const std::string& path)>;
    void SetFindingsPass(FindingsPass pass);
    using StoppableFindingsPass =
        std::function<std::vector<strio::Finding>(const std::string& path, const std::atomic<bool>& stop)>;
    void SetFindingsPass(StoppableFindingsPass pass) { findingsPass_ = std::move(pass); }

    // Runs a handler: a failure that leaves it is shown in the error box, titled with the application title;
    // with `fileName`, the box names that file.
    void Guard(const std::function<void()>& handler, const QString& fileName = {});

    const table::ComparisonTable& Rows() const noexcept { return rows_; }
    // The save file name: what the save prompt offers and what velbrook.ini keeps.
    const QString& SaveFileName() const noexcept { return saveFileName_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The save prompt for an STR file, titled `title`, offering `fileName` and `filterIndex`; on an answer both take
    // the chosen values, the chosen file becomes the last file, and true is returned.
    // With `option`, the prompt shows that check box, checked at first as `optionChecked` is, which gets its state.
    bool AskStrSaveFile(const QString& title, QString& fileName, int& filterIndex, bool confirmOverwrite,
                        const QString& option = QString(), bool* optionChecked = nullptr);
    // The open prompt for an STR file that must pass the format check, offering `fileName`; the file chosen, or
    // empty when the user cancelled or the file was refused (with its box).
    QString AskStrFile(const QString& title, const QString& fileName, const QString& folder);
    // The save prompt for a CSV file, offering `fileName` and the CSV file type chosen last first; empty when the
    // user cancelled. The type chosen becomes csvEncoding_, the encoding to write ("*.*" keeps the former one).
    std::optional<SaveAnswer> AskCsvSaveFile(const QString& title, const QString& fileName);
    // The carry's to-do prompt: the CSV types, then PO and XLIFF, which hold every entry; the kind chosen in `kind`
    // (a CSV type chosen becomes csvEncoding_ as above). The kind chosen last is offered first next time.
    std::optional<SaveAnswer> AskTodoSaveFile(const QString& beside, exchange::TodoKind& kind);
    // Writes the carried translation's to-do list of `kind` to `fileName`; a bilingual file refused (an ID or text
    // that is no Shift_JIS) gets the error box with the line of its source instead.
    void SaveTodo(const translation::CarriedTranslation& carried, const strio::PackedStrList& original,
                  exchange::TodoKind kind, const QString& fileName);
    std::optional<SaveAnswer> AskSaveFileOfKind(const QString& title, const QString& fileName, bool bilingual,
                                                exchange::TodoKind& kind);
    // The note "注意 N 件" for `count` findings; none for 0.
    void ShowFindingsNote(std::size_t count);
    // uMainForm.cpp: the window's layout and the binding of its events.
    void BuildForm();
    void BuildList();
    void BuildPopupMenu();
    void BindEvents();
    void PlaceControls();
    void ShowPopupMenu(const QPoint& viewportPos);
    void ShowPopupMenuAtCurrentRow();
    void BuildHelp();

    // Changes the rows inside one model reset and applies the filter again to what they have become; the selection
    // and the current row stay with their rows where these are still shown.
    void ChangeRows(const std::function<void()>& change);
    // Re-sorts the rows by `key`, the selection and the current row staying with their rows.
    void SortRows(std::int32_t key);
    void ShowSortIndicator(std::int32_t key);
    void CopySelection(CopyLayout layout);
    // uMainFilter.cpp
    void ShowRowCount();
    void GoToChange(bool forward);
    void GoToToDo(bool forward);
    // The display positions the filter bar lets through, ascending; the translation's 訳文 and states included
    // while one is open.
    std::vector<int> FilteredPositions() const;

    // uMainTranslation.cpp
    // Where the open translation has unsaved edits, asks whether to save them: false where the user cancels (or the
    // save is cancelled or fails), and whatever was to happen must not.
    bool MayLeaveTranslation();
    // Opens `translation`, made from `original`, beside the rows; `file` is where it came from, which a save of a
    // translation of the newest version itself writes back to.
    void ShowTranslation(const QString& file, strio::PackedStrList original, strio::PackedStrList translation);
    // Inside ChangeRows: closes the open translation, if any.
    void DropTranslation();
    // Shows the translation's two columns after 現テキスト while one is open, and the controls that go with it.
    void ArrangeTranslationColumns();
    // The 訳文 typed for `entry`: written where Shift_JIS holds it, else refused in the bottom bar.
    bool EditTranslation(std::uint32_t entry, const QString& text);
    // After an edit, an undo or a redo: the rows, the counts, the note of findings and the current row's note.
    void TranslationEdited();
    void ShowTranslationFindings();
    void ShowNote(const QString& text);
    void ShowCurrentNote();
    void CopyTranslations();
    // An edit of 訳文 is under way in the list.
    bool Editing() const;
    // The selected rows' entries in display order, rows without a state left out.
    std::vector<std::uint32_t> SelectedEntries() const;

    std::unique_ptr<translation::OpenTranslation> open_;
    // Where Save writes the open translation: its file, or the file it was last saved to; empty where the first
    // save asks for a name (a new version's translation).
    QString translationTarget_;
    QString translationSaveName_; // offered by that prompt
    int translationFilterIndex_ = 0;
    bool noteIsTranslation_ = false; // the note of findings is the open translation's

    Dialogs& dialogs_;
    const QString settingsFile_;
    const QString title_;
    table::ComparisonTable rows_;
    QString saveFileName_;
    std::string storedSaveFile_; // as velbrook.ini held it at start, byte for byte
    int saveFilterIndex_ = 0;
    // The file last opened (dropped, chosen in Open, given on the command line) or saved, STR or CSV: the Open
    // prompt starts in its folder.
    QString lastFile_;
    int openFilterIndex_ = 0;
    QString csvFileName_;
    // The CSV file type chosen last in a CSV save prompt, offered first; or "全てのファイル(*.*)".
    table::CsvEncoding csvEncoding_ = table::CsvEncoding::ShiftJis;
    bool csvAllFiles_ = false;
    exchange::TodoKind todoKind_ = exchange::TodoKind::Csv; // the to-do list's kind chosen last
    // What the prompts of the carry command offer next time, for this run only.
    QString translationFileName_;
    QString carriedFileName_;
    QString filledFileName_;
    // The files merged since the table was last cleared, in turn: the carry offers the one that DefaultOriginal
    // picks as the translation's original.
    QStringList mergedFiles_;
    std::vector<std::uint64_t> mergedFingerprints_; // of each of mergedFiles_ (translation::EntriesFingerprint)
    int carriedFilterIndex_ = 0;
    bool putExactSuggestions_ = false; // the carry's check box 完全一致の候補を訳文に入れる
    bool settingsWritten_ = false;
    StoppableFindingsPass findingsPass_;
    // The pass of the last file merged, until its note is shown; counted, so that a pass whose file is no longer
    // the last one merged, or whose rows were cleared, shows nothing.
    struct PendingFindings {
        std::uint64_t drop = 0;
        QString fileName;
        std::atomic<bool> stop{false};
        std::future<std::vector<strio::Finding>> result;
    };
    std::unique_ptr<PendingFindings> findings_;
    std::uint64_t drops_ = 0;
    // Starts the pass over `path` for the drop of `fileName`; a pass that cannot start leaves no note.
    void StartFindingsPass(const std::string& path, const QString& fileName);
    // Once the file is merged: its note when the pass is done; otherwise the former note goes until it is.
    void ShowFindingsIfDone();
    // On the window's thread once the pass of drop `drop` has ended: its note, unless that drop is past.
    void FindingsPassEnded(std::uint64_t drop);
    // Stops the pending pass, whose findings are no longer wanted, and waits for it to end.
    void DropPendingFindings();
    // Reads ahead, while the user picks a file, what the first merge would otherwise begin with.
    std::future<void> mergeReadied_;

    // The components; the window owns them through Qt's parent chain.
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QTableView* LstView = nullptr;
    QPushButton* BtnClose = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnClear = nullptr;
    QProgressBar* PrgBar = nullptr;
    FilterBar* PnlFilter = nullptr;
    QLabel* LblRows = nullptr;
    QPushButton* BtnFindings = nullptr;
    QPushButton* BtnSaveTranslation = nullptr; // 翻訳を保存, shown while a translation is open
    QLabel* LblCounts = nullptr;               // 済 N／未訳 M／要確認 K
    QLabel* LblNote = nullptr;                 // the current row's suggestion, a refusal, a save
    bool translationColumns_ = false;
    FindingsList* FmFindings = nullptr; // made for the first file with findings
    QMenu* PopupMenu1 = nullptr;
    QAction* SellAll = nullptr;
    QAction* N1 = nullptr;
    QAction* ID = nullptr;
    QAction* TEXT = nullptr;
    QAction* STR1 = nullptr;
    QAction* N3 = nullptr;
    QAction* Open = nullptr;
    QAction* N2 = nullptr;
    QAction* N4 = nullptr;
    QAction* CSV1 = nullptr;
    QAction* Carry = nullptr;
    QAction* Review = nullptr;
    QAction* Fill = nullptr;
    QAction* FindText = nullptr;
    QAction* NextChg = nullptr;
    QAction* PrevChg = nullptr;
    QAction* N5 = nullptr;
    QAction* OpenTr = nullptr;
    QAction* SaveTr = nullptr;
    QAction* UndoTr = nullptr;
    QAction* RedoTr = nullptr;
    QAction* PasteTr = nullptr;
    QAction* TakeSug = nullptr;
    TableModel* model_ = nullptr;
    QString programFolder_;
    QAction* N6 = nullptr;
    QAction* Help = nullptr;
};

} // namespace ui
