// The translation open beside the table, driven as a translator drives it: opened over two merged versions,
// found, edited in place, checked, saved, and the question before unsaved edits are lost.
#include "BilingualUnits.h"
#include "Carry.h"
#include "Fill.h"
#include "ReturnedUnits.h"
#include "TableModel.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <map>

using uitest::Entries;
using uitest::Window;

namespace {

// Both are columns of the model, for use with model->index(). Where the header shows them is
// another matter, which the first test checks through logicalIndex().
constexpr int kText = ui::TableModel::kTranslation;
constexpr int kState = ui::TableModel::kTranslationState;

// Copies the sample into the window's own folder on the first call for a name and gives the same
// path on later ones. The tests save, drop and reopen these copies, so the sample folder itself is
// only read.
QString Sample(const Window& w, const char* name) {
    const QString path = w.dir.filePath(QString::fromLatin1(name));
    if (!QFile::exists(path))
        QFile::copy(QStringLiteral(VELBROOK_SAMPLES "/") + QString::fromLatin1(name), path);
    return path;
}

// Brings the window to the front and the list into focus, which a test needs before it sends
// shortcuts such as F3, Ctrl+Z or Ctrl+V. A QVERIFY that fails in here returns from this helper
// only: the test is marked as failed but goes on with its next line.
void Activate(Window& w) {
    w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w.Find<QTableView>("LstView")->setFocus();
}

// The samples: old.str and new.str merged, old_en.str opened as the translation of old.str, which the open prompt
// offers as its original.
void OpenSamples(Window& w) {
    // The order of the drops matters: the file dropped last is the newest version, the one the
    // translation is carried onto.
    uitest::DropFiles(*w.window, {Sample(w, "old.str")});
    uitest::DropFiles(*w.window, {Sample(w, "new.str")});
    w.dialogs.Forget();
    // Answers are taken in the order they are queued: first the translation, then the original it
    // was made from. Forget() comes before them, so the requests recorded afterwards are those of
    // OpenTr alone.
    w.dialogs.openAnswers.push_back(ui::OpenAnswer{Sample(w, "old_en.str"), 0});
    w.dialogs.openAnswers.push_back(ui::OpenAnswer{Sample(w, "old.str"), 0});
    w.Find<QAction>("OpenTr")->trigger();
}

QTableView* List(const Window& w) {
    return w.Find<QTableView>("LstView");
}

// Finds the row as the list shows it now, so a state or search filter changes the result and a row
// number must not be kept across one. Column 2 holds the 識別. Gives -1 for an ID that is absent or
// filtered out, and the first row where an ID occurs twice.
int RowOf(const Window& w, const char* id) {
    const QAbstractItemModel* model = List(w)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 2).data().toString() == QLatin1String(id))
            return row;
    return -1;
}

// For an ID that is not shown, RowOf() gives -1, and by Qt's convention the index is then invalid
// and its data empty. An expected empty string therefore does not prove that the row is there.
QString Cell(const Window& w, const char* id, int column, int role = Qt::DisplayRole) {
    const QAbstractItemModel* model = List(w)->model();
    return model->index(RowOf(w, id), column).data(role).toString();
}

// Makes the row `id` current, alone selected, in column `column`.
void GoTo(Window& w, const char* id, int column = 0) {
    List(w)->setCurrentIndex(List(w)->model()->index(RowOf(w, id), column));
}

// Looks the editor up anew on each call, by object name among the list's children, and gives
// nullptr while none is open. Don't keep the pointer past the Enter or Escape that closes the
// editor.
QLineEdit* Editor(const Window& w) {
    // An editor closed is hidden at once and deleted later.
    for (QLineEdit* editor : List(w)->findChildren<QLineEdit*>(QStringLiteral("EdtTranslation")))
        if (editor->isVisible())
            return editor;
    return nullptr;
}

// Types `text` into `widget` a character at a time, as an input method hands over letters that have no key.
void KeyIn(QWidget* widget, const QString& text) {
    // Goes by QChar, which suits the texts used here; a character beyond the Basic Multilingual
    // Plane would arrive as two halves. sendEvent() delivers at once, so the events can live on
    // the stack.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// F2 on the row `id`, `typed` typed over its 訳文, Enter.
void Type(Window& w, const char* id, const QString& typed) {
    GoTo(w, id);
    QTest::keyClick(List(w), Qt::Key_F2);
    QLineEdit* editor = Editor(w);
    QVERIFY(editor);
    // The editor opens with nothing selected and the cursor at the end, so without this the typed
    // text would be added to the former translation instead of replacing it.
    editor->selectAll();
    KeyIn(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegates commit the text on Enter through a queued call. Running the events here
    // lets callers read the cell, the counts and the undo state right after Type().
    QCoreApplication::processEvents();
}

QString Counts(const Window& w) {
    return w.Find<QLabel>("LblCounts")->text();
}

// Reads the label's tool tip, not the text it displays, so the tests do not depend on how much of
// the note the label shows.
QString Note(const Window& w) {
    return w.Find<QLabel>("LblNote")->toolTip();
}

// Dereferences without a check, so a translation must be open. Call it again after a drop, an open
// or a clear instead of holding on to the reference, as the window may then have another
// translation or none.
const translation::OpenTranslation& Open(const Window& w) {
    return *w.window->Translation();
}

// What `velbrook-cli carry` and then `fill` of its PO give where the PO's units of `texts` (by ID) hold those texts
// as final: the carry of `translation` from `original` onto `rows`, the PO through the library as the CLI writes it.
std::string CarryAndFill(const table::ComparisonTable& rows, const QString& original, const QString& translation,
                         const QString& newest, const std::map<std::string, std::string>& texts) {
    strio::PackedStrList originalEntries;
    strio::LoadCheckedStrFile(ui::PathBytes(original), originalEntries);
    strio::PackedStrList translationEntries;
    strio::LoadCheckedStrFile(ui::PathBytes(translation), translationEntries);
    // The same first step as the window's own: the carry over the merged rows gives the new
    // version's entries, with the former translation where there is one.
    const translation::CarriedTranslation carried =
        translation::CarryTranslation(rows, originalEntries, translationEntries);
    // Entry() hands out views, while the fill takes a list that owns its strings, so each ID and
    // text is copied.
    strio::StrList carriedEntries;
    for (std::size_t i = 0; i < carried.Entries.size(); ++i) {
        const strio::StrEntryView entry = carried.Entry(i);
        carriedEntries.push_back({std::string(entry.Id), std::string(entry.Text)});
    }
    std::string po;
    // The writer hands over its output in pieces, which are joined here and read back at once. The
    // texts thus pass through the PO format before they are filled in.
    translation::WriteBilingualPo(carried, originalEntries, exchange::BilingualHeader{"new.str", {}},
                                  [&po](std::string_view bytes) { po.append(bytes); });
    exchange::ReturnedUnits units = exchange::ReadReturned(po, exchange::TodoKind::Po);
    // Goes over the units, not over `texts`: units that share an ID would all get its text, and an
    // ID without a unit is passed over silently. Units not named keep what the PO gave them.
    for (exchange::ReturnedUnit& unit : units.Units)
        if (const auto text = texts.find(unit.Id); text != texts.end()) {
            unit.Target = text->second;
            // Setting the text is not enough; the unit must also count as final, as one a
            // translator has finished.
            unit.Done = true;
        }
    strio::StrList newOriginal;
    strio::LoadCheckedStrFile(ui::PathBytes(newest), newOriginal);
    const translation::FilledTranslation filled =
        translation::FillTranslation(units, &newOriginal, carriedEntries, false);
    // The header states the number of entries, so it is written first, from the same TextOf that
    // the loop below runs over. Header and entries must agree for the bytes to match the saved
    // file.
    std::string bytes;
    strio::AppendStrHeader(bytes, static_cast<long long>(filled.TextOf.size()));
    for (std::size_t i = 0; i < filled.TextOf.size(); ++i) {
        const strio::StrEntryView entry = filled.Entry(i);
        strio::AppendStrEntry(bytes, entry.Id, entry.Text);
    }
    return bytes;
}

} // namespace

// Each test builds its own Window, with its own folder, so none depends on what another left
// behind. The dialogs are scripted: a test queues the answers to the prompts first, triggers the
// action, then reads the recorded requests, messages and events. Forget() drops what was recorded
// before the step under test; where it is used, it comes ahead of the answers for that step. A
// prompt that finds no answer left counts as cancelled.
class uMainTranslationTest : public QObject {
    Q_OBJECT

private slots:
    void opens_a_translation_beside_two_merged_versions() {
        Window w;
        // Starts narrow, so that the growth on opening the translation can be seen.
        w.window->resize(640, 480);
        OpenSamples(w);
        // The window grows to show the two columns more, as far as the screen allows.
        const int screenWidth = w.window->screen()->availableGeometry().width();
        // Two outcomes are right: the window has reached the width of the screen, or all columns
        // fit into the viewport without scrolling. Which one applies depends on the screen the
        // test runs on.
        QVERIFY2(w.window->width() == screenWidth ||
                     List(w)->horizontalHeader()->length() <= List(w)->viewport()->width(),
                 qPrintable(QString::number(w.window->width())));
        // Needed beside the check above, which would also hold for columns that fit into 640
        // without any growth.
        QVERIFY(w.window->width() > 640);
        QCOMPARE(w.dialogs.openRequests.size(), std::size_t(2));
        QCOMPARE(w.dialogs.openRequests.at(1).fileName, Sample(w, "old.str")); // the version before the newest
        // Checked before Open() is used below, which would dereference a null pointer.
        QVERIFY(w.window->Translation());
        // The carry's summary.
        QCOMPARE(w.dialogs.messages.back().text, QString::fromStdString(translation::CarryText(Open(w).Carried())));

        // 訳文 and 訳状態 right after 現テキスト.
        QHeaderView* header = List(w)->horizontalHeader();
        // Goes by visual position and translates each to the model's column, since the header may
        // show the columns in another order than the model has them.
        QStringList captions;
        for (int visual = 0; visual < header->count(); ++visual)
            captions << List(w)->model()->headerData(header->logicalIndex(visual), Qt::Horizontal).toString();
        QCOMPARE(captions, QStringList({"#", "状態", "識別", "現テキスト", "訳文", "訳状態", "前テキスト"}));
        QVERIFY(w.Find<QPushButton>("BtnSaveTranslation")->isVisible());

        // One example or more for each state. 済 and 要確認 rows both show the former translation, 未訳
        // rows have an empty text, and a row that the newest version lacks has neither text nor
        // state.
        const struct {
            const char* id;
            const char* text;
            const char* state;
        } rows[] = {
            {"IDS_MENU_START", "New Game", "済"},
            {"IDS_MENU_OPTIONS", "Settings", "要確認"},
            {"IDS_NPC_GREETING", "Welcome, traveller.", "要確認"},
            {"IDS_ITEM_ELIXIR", "", "未訳"},
            {"IDS_OLD_TUTORIAL", "", ""}, // the newest file lacks it
        };
        for (const auto& row : rows) {
            QCOMPARE(Cell(w, row.id, kText), QString::fromUtf8(row.text));
            QCOMPARE(Cell(w, row.id, kState), QString::fromUtf8(row.state));
        }
        // Checked twice on purpose: against the library's own wording, then against fixed numbers,
        // so a wrong count in the library would not pass unnoticed. The twelve rows are those of
        // the newest version; IDS_OLD_TUTORIAL is not counted.
        QCOMPARE(Counts(w), QString::fromStdString(translation::CountsText(Open(w).Counts())));
        QCOMPARE(Counts(w), QStringLiteral("済 6／未訳 3／要確認 3"));

        // Found by state, by 訳文, and one row to do after another.
        auto* state = w.Find<QComboBox>("CmbState");
        // The filtered rows must agree with the counts: 3 for 未訳 and 3 for 要確認. すべて is set again
        // afterwards so that the search runs over the whole table.
        state->setCurrentText(QStringLiteral("未訳"));
        QCOMPARE(List(w)->model()->rowCount(), 3);
        state->setCurrentText(QStringLiteral("要確認"));
        QCOMPARE(List(w)->model()->rowCount(), 3);
        state->setCurrentText(QStringLiteral("すべて"));
        QCOMPARE(w.Find<QLineEdit>("EdtSearch")->placeholderText(), QStringLiteral("識別・テキスト・訳文を検索"));
        w.Find<QLineEdit>("EdtSearch")->setText(QStringLiteral("travel"));
        QCOMPARE(List(w)->model()->rowCount(), 1);
        // Proves that the one row left is this one: were it filtered out, the cell would read as
        // empty. "travel" is found in its 訳文, "Welcome, traveller."
        QCOMPARE(Cell(w, "IDS_NPC_GREETING", 2), QStringLiteral("IDS_NPC_GREETING"));
        w.Find<QLineEdit>("EdtSearch")->clear();
        Activate(w);
        // The starting point is a row with nothing to do, so the first F3 has to move on to
        // IDS_MENU_OPTIONS.
        GoTo(w, "IDS_APP_TITLE");
        QStringList todo;
        // Six rows are to do, 3 未訳 and 3 要確認, so the seventh press shows that the search wraps
        // round to the first of them.
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(w.window.get(), Qt::Key_F3);
            todo << List(w)->currentIndex().siblingAtColumn(2).data().toString();
        }
        QCOMPARE(todo, QStringList({"IDS_MENU_OPTIONS", "IDS_MSG_LOAD_FAILED", "IDS_NPC_GREETING", "IDS_ITEM_ELIXIR",
                                    "IDS_MSG_AUTOSAVE", "IDS_PLACEHOLDER", "IDS_MENU_OPTIONS"}));
        // Backwards it wraps as well: from IDS_MENU_OPTIONS, the first row to do, to
        // IDS_PLACEHOLDER, the last.
        QTest::keyClick(w.window.get(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(List(w)->currentIndex().siblingAtColumn(2).data().toString(), QStringLiteral("IDS_PLACEHOLDER"));

        // 全消去 without edits asks nothing, and the list has its five columns again.
        w.dialogs.Forget();
        w.Find<QPushButton>("BtnClear")->click();
        QVERIFY(!w.window->Translation());
        QCOMPARE(List(w)->model()->columnCount(), 5);
        QVERIFY(!w.Find<QPushButton>("BtnSaveTranslation")->isVisible());
        QCOMPARE(w.Find<QLineEdit>("EdtSearch")->placeholderText(), QStringLiteral("識別・テキストを検索"));
        // No event at all since Forget(): without edits there is neither a question nor a message.
        QVERIFY(w.dialogs.events.isEmpty());
    }

    void edits_in_place_with_undo_redo_and_findings() {
        Window w;
        OpenSamples(w);
        Activate(w);
        // A 未訳 row that gets a text becomes 済, which moves one from the second count to the first:
        // 6／3／3 turns into 7／2／3.
        Type(w, "IDS_ITEM_ELIXIR", QStringLiteral("Elixir"));
        QCOMPARE(Cell(w, "IDS_ITEM_ELIXIR", kText), QStringLiteral("Elixir"));
        QCOMPARE(Cell(w, "IDS_ITEM_ELIXIR", kState), QStringLiteral("済"));
        QCOMPARE(Counts(w), QStringLiteral("済 7／未訳 2／要確認 3"));
        QVERIFY(Open(w).Modified());

        // Enter edits as well; ended on the former translation as it stands, the row is confirmed.
        GoTo(w, "IDS_MENU_OPTIONS");
        QTest::keyClick(List(w), Qt::Key_Return);
        QVERIFY(Editor(w) && Editor(w)->isVisible());
        QCOMPARE(Editor(w)->text(), QStringLiteral("Settings"));
        QVERIFY(!Editor(w)->hasSelectedText()); // typing goes on from the former translation
        // 8 is the length of "Settings", so the cursor stands at the end.
        QCOMPARE(Editor(w)->cursorPosition(), 8);
        QTest::keyClick(Editor(w), Qt::Key_Return);
        QCoreApplication::processEvents();
        // Ending the editor with Enter is what confirms the row, though the text is the same as
        // before. It counts as an edit, and the first undo below takes it back.
        QCOMPARE(Cell(w, "IDS_MENU_OPTIONS", kState), QStringLiteral("済"));

        // A character that Shift_JIS cannot hold is refused as it is typed; nothing else changes.
        GoTo(w, "IDS_MSG_AUTOSAVE");
        QTest::keyClick(List(w), Qt::Key_F2);
        KeyIn(Editor(w), QStringLiteral("Auto한"));
        // Only the refused letter is missing; the four typed before it stay in the editor.
        QCOMPARE(Editor(w)->text(), QStringLiteral("Auto"));
        QVERIFY2(Note(w).contains(QStringLiteral("한")), qPrintable(Note(w)));
        // Escape drops "Auto" and leaves no step behind, which is why the undo that follows
        // reaches IDS_MENU_OPTIONS and not this row.
        QTest::keyClick(Editor(w), Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCOMPARE(Cell(w, "IDS_MSG_AUTOSAVE", kState), QStringLiteral("未訳"));

        // Each edit is a step of undo, and of redo.
        QTest::keyClick(w.window.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Cell(w, "IDS_MENU_OPTIONS", kState), QStringLiteral("要確認"));
        QTest::keyClick(w.window.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Cell(w, "IDS_ITEM_ELIXIR", kText), QString());
        QCOMPARE(Counts(w), QStringLiteral("済 6／未訳 3／要確認 3"));
        // Modified() follows the undo position: with both edits taken back, the translation counts
        // as unchanged again.
        QVERIFY(!Open(w).Modified());
        // Redo starts from the edit undone last, so IDS_ITEM_ELIXIR, the first one made, comes
        // back first.
        QTest::keyClick(w.window.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Cell(w, "IDS_ITEM_ELIXIR", kText), QStringLiteral("Elixir"));

        // A double click edits 訳文 whichever cell it is on.
        const QModelIndex id = List(w)->model()->index(RowOf(w, "IDS_PLACEHOLDER"), 2);
        // A click, then the second one that makes it double.
        const QPoint at = List(w)->visualRect(id).center();
        QTest::mouseClick(List(w)->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(List(w)->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        QVERIFY(Editor(w) && Editor(w)->isVisible());
        // The click was on the 識別 column, yet the current cell has moved to 訳文, where the editor
        // is.
        QCOMPARE(List(w)->currentIndex().column(), kText);
        QTest::keyClick(Editor(w), Qt::Key_Escape);
        QCoreApplication::processEvents();

        // An edit that the review finds fault with is marked as it ends, and the note counts it.
        const std::size_t before = Open(w).FindingCount();
        Type(w, "IDS_MSG_SAVE", QStringLiteral("セーブしました。"));
        // Compared with the count before, since the samples bring findings of their own, as
        // IDS_MSG_AUTOSAVE shows below.
        QVERIFY(Open(w).FindingCount() > before);
        QVERIFY(List(w)->model()->index(RowOf(w, "IDS_MSG_SAVE"), kState).data(Qt::DecorationRole).isValid());
        QVERIFY(Cell(w, "IDS_MSG_SAVE", kState, Qt::ToolTipRole).contains(QStringLiteral("注意：")));
        QCOMPARE(w.Find<QPushButton>("BtnFindings")->text(), QStringLiteral("注意 %1 件").arg(Open(w).FindingCount()));
        // A row with a good translation has no mark, so the decoration tells the rows apart.
        QVERIFY(!List(w)->model()->index(RowOf(w, "IDS_MENU_START"), kState).data(Qt::DecorationRole).isValid());
        // A row still to translate is marked by its state alone; its tooltip still says what the review finds.
        QVERIFY(!List(w)->model()->index(RowOf(w, "IDS_MSG_AUTOSAVE"), kState).data(Qt::DecorationRole).isValid());
        QVERIFY(Cell(w, "IDS_MSG_AUTOSAVE", kState, Qt::ToolTipRole).contains(QStringLiteral("注意：")));
        // Its list holds the open translation's findings as they are now.
        w.Find<QPushButton>("BtnFindings")->click();
        // Looked up only after the click on the button, which brings the list of findings up.
        const auto* findings = w.window->findChild<QTableView*>(QStringLiteral("LstFindings"));
        QVERIFY(findings);
        QCOMPARE(std::size_t(findings->model()->rowCount()), Open(w).AllFindings().size());
        w.window->findChild<QWidget*>(QStringLiteral("fmFindings"))->close();
    }

    void pastes_a_column_of_lines_and_copies_it() {
        Window w;
        OpenSamples(w);
        Activate(w);
        // ELIXIR to PLACEHOLDER, the row without a state among them taking no line.
        const int first = RowOf(w, "IDS_ITEM_ELIXIR");
        List(w)->selectionModel()->select(
            QItemSelection(List(w)->model()->index(first, 0), List(w)->model()->index(RowOf(w, "IDS_PLACEHOLDER"), 0)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Three lines for the three 未訳 rows in the selection. The last \r\n ends the third line,
        // and IDS_OLD_TUTORIAL, which lies between them, is skipped without using one up.
        QGuiApplication::clipboard()->setText(QStringLiteral("Elixir\r\nAutosaving…\r\n-\r\n"));
        QTest::keyClick(w.window.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Cell(w, "IDS_ITEM_ELIXIR", kText), QStringLiteral("Elixir"));
        QCOMPARE(Cell(w, "IDS_MSG_AUTOSAVE", kText), QStringLiteral("Autosaving…"));
        QCOMPARE(Cell(w, "IDS_PLACEHOLDER", kText), QStringLiteral("-"));
        QCOMPARE(Cell(w, "IDS_OLD_TUTORIAL", kText), QString());
        // All three 未訳 rows are filled, 6 + 3 = 9, and the 要確認 rows are untouched.
        QCOMPARE(Counts(w), QStringLiteral("済 9／未訳 0／要確認 3"));

        // Copied from the 訳文 column: a line a row, as pasted.
        List(w)->selectionModel()->setCurrentIndex(List(w)->model()->index(first, kText),
                                                   QItemSelectionModel::NoUpdate);
        // The current cell decides what is copied, here 訳文. It was moved with NoUpdate, which
        // leaves the selected rows as they are; GoTo() would have left a single row selected.
        QTest::keyClick(w.window.get(), Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY2(copied.startsWith(QStringLiteral("Elixir\r\n")) && copied.endsWith(QStringLiteral("\r\n-\r\n")),
                 qPrintable(copied));

        // The paste is one step of undo.
        QTest::keyClick(w.window.get(), Qt::Key_Z, Qt::ControlModifier);
        // A single Ctrl+Z empties all three rows again.
        QCOMPARE(Counts(w), QStringLiteral("済 6／未訳 3／要確認 3"));

        // A line that Shift_JIS cannot hold refuses the whole paste.
        QGuiApplication::clipboard()->setText(QStringLiteral("Elixir\n한"));
        QTest::keyClick(w.window.get(), Qt::Key_V, Qt::ControlModifier);
        // The first line would have been fine alone. It is not written either, because the paste
        // is refused before any row changes, and so it leaves no edit behind.
        QCOMPARE(Cell(w, "IDS_ITEM_ELIXIR", kText), QString());
        QVERIFY(Note(w).contains(QStringLiteral("한")));
        QVERIFY(!Open(w).Modified());
    }

    void a_suggestion_shows_and_is_taken_with_ctrl_enter() {
        Window w;
        // The text つづきから moves from IDS_B to the new ID IDS_C. By its ID, IDS_C has no former
        // translation, but its text equals the original of IDS_B, whose translation "Continue" is
        // therefore suggested as a full match.
        w.DropStr(QStringLiteral("v1.str"), {{"IDS_A", "はじめから"}, {"IDS_B", "つづきから"}});
        w.DropStr(QStringLiteral("v2.str"), {{"IDS_A", "はじめから"}, {"IDS_C", "つづきから"}});
        const QString tr = uitest::WriteFile(w.dir.filePath(QStringLiteral("v1_en.str")),
                                             uitest::StrBytes({{"IDS_A", "New Game"}, {"IDS_B", "Continue"}}));
        w.dialogs.openAnswers.push_back(ui::OpenAnswer{tr, 0});
        w.dialogs.openAnswers.push_back(ui::OpenAnswer{w.dir.filePath(QStringLiteral("v1.str")), 0});
        w.Find<QAction>("OpenTr")->trigger();
        Activate(w);
        GoTo(w, "IDS_C");
        const QString note = QStringLiteral("候補（一致 完全）：Continue");
        QCOMPARE(Note(w), note);
        // The suggestion is shown in two places, in the note for the current row and in the tool
        // tip of its 訳文 cell.
        QVERIFY(Cell(w, "IDS_C", kText, Qt::ToolTipRole).contains(note));
        QTest::keyClick(w.window.get(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(Cell(w, "IDS_C", kText), QStringLiteral("Continue"));
        // Taking the suggestion counts as translating the row, just as typing the text would.
        QCOMPARE(Cell(w, "IDS_C", kState), QStringLiteral("済"));
        // Nothing more to take: a beep.
        w.dialogs.Forget();
        QTest::keyClick(w.window.get(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(w.dialogs.events, QStringList({"beep"}));
    }

    void the_carried_translation_opens_once_saved() {
        Window w;
        uitest::DropFiles(*w.window, {Sample(w, "old.str")});
        uitest::DropFiles(*w.window, {Sample(w, "new.str")});
        const QString out = w.dir.filePath(QStringLiteral("carried.str"));
        w.dialogs.openAnswers.push_back(ui::OpenAnswer{Sample(w, "old_en.str"), 0});
        w.dialogs.openAnswers.push_back(ui::OpenAnswer{Sample(w, "old.str"), 0});
        // A single save answer, for the carried file. The prompt for the to-do list that follows
        // finds none and is cancelled, which does not keep the translation from opening.
        w.dialogs.saveAnswers.push_back(ui::SaveAnswer{out, 0});
        w.Find<QAction>("Carry")->trigger();
        QVERIFY(QFile::exists(out));
        QVERIFY(w.window->Translation());
        QVERIFY(!Open(w).IsNewVersion()); // the newest version's translation, saved back to the carried file
        QCOMPARE(Cell(w, "IDS_MENU_START", kText), QStringLiteral("New Game"));
        QCOMPARE(Cell(w, "IDS_ITEM_ELIXIR", kState), QStringLiteral("未訳"));
        Activate(w);
        Type(w, "IDS_ITEM_ELIXIR", QStringLiteral("Elixir"));
        // Clears the prompts of the carry, so that a request seen after Ctrl+S could only come
        // from that save.
        w.dialogs.Forget();
        QTest::keyClick(w.window.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(w.dialogs.saveRequests.empty());
        // The edit is in the carried file itself, so the save went there without a prompt.
        QVERIFY(uitest::ReadFile(out).find("Elixir") != std::string::npos);
    }

    void saves_what_carry_and_fill_give() {
        Window w;
        OpenSamples(w);
        Activate(w);
        Type(w, "IDS_ITEM_ELIXIR", QStringLiteral("Elixir"));
        Type(w, "IDS_MENU_OPTIONS", QStringLiteral("Options"));
        // Quotes in the text make the comparison cover how the PO and the STR file each write
        // them.
        Type(w, "IDS_NPC_GREETING", QStringLiteral("The elder said: \"Welcome, hero!\""));
        const QString out = w.dir.filePath(QStringLiteral("new_en.str"));
        w.dialogs.Forget();
        w.dialogs.saveAnswers.push_back(ui::SaveAnswer{out, 0});
        QTest::keyClick(w.window.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(w.dialogs.saveRequests.size(), std::size_t(1)); // a new version's translation: a new file
        // Builds the same result without the window, through the carry, the PO and the fill, with
        // the same three texts. The comparison is byte for byte, so the order of the entries and
        // the header count too.
        const std::string expected =
            CarryAndFill(w.window->Rows(), Sample(w, "old.str"), Sample(w, "old_en.str"), Sample(w, "new.str"),
                         {{"IDS_ITEM_ELIXIR", "Elixir"},
                          {"IDS_MENU_OPTIONS", "Options"},
                          {"IDS_NPC_GREETING", "The elder said: \"Welcome, hero!\""}});
        QCOMPARE(uitest::ReadFile(out), expected);
        // A save makes the translation count as unchanged, so leaving it now would ask nothing.
        QVERIFY(!Open(w).Modified());

        // Later saves write to that file without asking.
        Type(w, "IDS_MSG_AUTOSAVE", QStringLiteral("Autosaving..."));
        QTest::keyClick(w.window.get(), Qt::Key_S, Qt::ControlModifier);
        // The requests have not been forgotten since the first save, so the number staying at 1
        // shows that no further prompt came. The same holds for the last save below.
        QCOMPARE(w.dialogs.saveRequests.size(), std::size_t(1));
        QVERIFY(uitest::ReadFile(out).find("Autosaving...") != std::string::npos);

        // The translation of the newest version itself, opened to edit, is written back to its file.
        w.dialogs.openAnswers.push_back(ui::OpenAnswer{out, 0});
        // With new.str named as its original, the file is the translation of the newest version
        // itself, not one to carry over, so IsNewVersion() is false.
        w.dialogs.openAnswers.push_back(ui::OpenAnswer{Sample(w, "new.str"), 0});
        w.Find<QAction>("OpenTr")->trigger();
        QVERIFY(!Open(w).IsNewVersion());
        QCOMPARE(Cell(w, "IDS_MSG_AUTOSAVE", kState), QStringLiteral("済"));
        Type(w, "IDS_PLACEHOLDER", QStringLiteral("-"));
        w.Find<QPushButton>("BtnSaveTranslation")->click();
        QCOMPARE(w.dialogs.saveRequests.size(), std::size_t(1));
        // The text is looked for with its quotes, because a bare hyphen could occur elsewhere in
        // the file.
        QVERIFY(uitest::ReadFile(out).find("\"-\"") != std::string::npos);
    }

    void a_new_version_dropped_is_carried_onto() {
        Window w;
        OpenSamples(w);
        Activate(w);
        Type(w, "IDS_ITEM_ELIXIR", QStringLiteral("Elixir"));
        w.dialogs.Forget();
        // Discard only means that no file is written for the edit. The open translation still
        // holds it, and it is carried onto v3.str, as the check of IDS_ITEM_ELIXIR shows.
        w.dialogs.saveChangesAnswers.push_back(ui::SaveChanges::Discard);
        w.DropStr(QStringLiteral("v3.str"), {{"IDS_ITEM_ELIXIR", "エリクサー"}, {"IDS_NEW", "新しい"}});
        QVERIFY(w.window->Translation());
        QCOMPARE(List(w)->model()->columnCount(), ui::TableModel::kTranslationColumns);
        // The edit is carried with the rest; the summary box says the carry's counts.
        QCOMPARE(Cell(w, "IDS_ITEM_ELIXIR", kText), QStringLiteral("Elixir"));
        QCOMPARE(Cell(w, "IDS_NEW", kState), QStringLiteral("未訳"));
        // Only the end of the message is compared, since the text of the merge may stand before
        // the carry's.
        QVERIFY(
            w.dialogs.messages.back().text.endsWith(QString::fromStdString(translation::CarryText(Open(w).Carried()))));
        // A new version's translation: its first save asks for the name.
        w.dialogs.Forget();
        QTest::keyClick(w.window.get(), Qt::Key_S, Qt::ControlModifier);
        // The list of events is exactly one prompt. No answer is queued for it, so it is cancelled
        // and nothing is saved.
        QCOMPARE(w.dialogs.events, QStringList({"save prompt"}));
    }

    void unsaved_edits_are_asked_about_on_each_way_out_data() {
        // Four ways out by three answers give twelve runs of the test. The answer travels as an
        // int, which Qt Test can store without registering the enum as a metatype.
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("answer");
        for (const char* way : {"close", "clear", "open", "drop"})
            for (ui::SaveChanges answer : {ui::SaveChanges::Save, ui::SaveChanges::Discard, ui::SaveChanges::Cancel})
                QTest::addRow("%s %d", way, static_cast<int>(answer))
                    << QString::fromLatin1(way) << static_cast<int>(answer);
    }

    void unsaved_edits_are_asked_about_on_each_way_out() {
        QFETCH(QString, way);
        QFETCH(int, answer);
        Window w;
        OpenSamples(w);
        Activate(w);
        Type(w, "IDS_ITEM_ELIXIR", QStringLiteral("Elixir"));
        w.dialogs.Forget();
        const QString out = w.dir.filePath(QStringLiteral("new_en.str"));
        // Queued for all three answers, although only Save may use it. If Discard or Cancel saved
        // anyway, the file would appear and the check of QFile::exists(out) would fail.
        w.dialogs.saveAnswers.push_back(ui::SaveAnswer{out, 0});
        w.dialogs.saveChangesAnswers.push_back(static_cast<ui::SaveChanges>(answer));
        // Kept only to compare the address with that of the translation open later; it is not read
        // through.
        const translation::OpenTranslation* before = w.window->Translation();
        bool gone = false; // the way out was taken
        if (way == QLatin1String("close")) {
            w.window->close();
            // A refused close leaves the window visible.
            gone = !w.window->isVisible();
        } else if (way == QLatin1String("clear")) {
            w.Find<QPushButton>("BtnClear")->click();
            gone = w.window->Rows().size() == 0;
        } else if (way == QLatin1String("open")) {
            // These answers are used only if the question lets the action go on. After Cancel they
            // stay in the queue and the translation remains the same object.
            w.dialogs.openAnswers.push_back(ui::OpenAnswer{Sample(w, "old_en.str"), 0});
            w.dialogs.openAnswers.push_back(ui::OpenAnswer{Sample(w, "old.str"), 0});
            w.Find<QAction>("OpenTr")->trigger();
            gone = w.window->Translation() != before;
        } else {
            w.DropStr(QStringLiteral("v3.str"), {{"IDS_ITEM_ELIXIR", "エリクサー"}, {"IDS_NEW", "新しい"}});
            // The merged samples have 13 rows, the twelve counted ones and IDS_OLD_TUTORIAL.
            // v3.str adds only IDS_NEW, which makes 14; after Cancel the table keeps its 13.
            gone = w.window->Rows().size() == 14;
        }
        // The question must be the first event, ahead of any prompt to open or save. value(0)
        // gives an empty string when nothing was recorded, so the check then fails instead of
        // reading past the list.
        QVERIFY2(w.dialogs.events.value(0).startsWith(QStringLiteral("ask:")) &&
                     w.dialogs.events.value(0).endsWith(QStringLiteral(":翻訳の変更を保存しますか")),
                 qPrintable(w.dialogs.events.join(QLatin1Char('|'))));
        const auto chosen = static_cast<ui::SaveChanges>(answer);
        // Save and Discard both let the way out be taken; only Cancel stops it.
        QCOMPARE(gone, chosen != ui::SaveChanges::Cancel);
        QCOMPARE(QFile::exists(out), chosen == ui::SaveChanges::Save);
        if (chosen == ui::SaveChanges::Save)
            QVERIFY(uitest::ReadFile(out).find("Elixir") != std::string::npos);
        if (chosen == ui::SaveChanges::Cancel)
            QVERIFY(w.window->Translation() && w.window->Translation()->Modified());
    }
};

// Gives the test its own main(). The .moc include after it is needed because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_MAIN(uMainTranslationTest)
#include "uMainTranslation_test.moc"
