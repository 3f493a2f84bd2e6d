/*
 * Runs the main window through Qt Test and checks what saving, the copy commands and the list's
 * context menu leave behind. A test builds its own Window, drops STR files on it, queues the
 * answer the save prompt will get, then clicks or triggers by object name. Afterwards it compares
 * recorded dialog events, bytes on disk and clipboard text. An answer must be queued before the
 * click, because the prompt is answered while the click is still being handled. The clipboard
 * outlives a test, so it is cleared before each one.
 */
#include "ErrorBox.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <cerrno>

using uitest::Entries;
using uitest::StrBytes;
using uitest::Window;

// Lets Entries travel in a QVariant, which addColumn and QFETCH need; it has to stand outside any
// namespace, before the first use.
Q_DECLARE_METATYPE(uitest::Entries)

namespace {

// Dropped in this order the two lists merge into four rows: IDS_A stays the same, IDS_B changes
// from みかん to ミカン, IDS_C is only in the first and IDS_D only in the second.
const Entries kFirst{{"IDS_A", "りんご"}, {"IDS_B", "みかん"}, {"IDS_C", "ぶどう"}};
const Entries kSecond{{"IDS_A", "りんご"}, {"IDS_B", "ミカン"}, {"IDS_D", "もも"}};

QString Clipboard() {
    return QGuiApplication::clipboard()->text();
}

// The text of STR bytes as it reaches the clipboard.
QString AsClipboardText(const std::string& bytes) {
    return uitest::Shown(bytes);
}

// Queues one answer and clicks the button; a click with no answer queued counts as a cancelled
// prompt, which cancel_does_nothing_at_all relies on.
void SaveAs(Window& w, const QString& path, int filterIndex = 0) {
    w.dialogs.saveAnswers.push_back(ui::SaveAnswer{path, filterIndex});
    QTest::mouseClick(w.Find<QPushButton>("BtnSave"), Qt::LeftButton);
}

// Positions are rows as displayed, not numbers or IDs. The old selection goes first, then each row
// is added in the order given, so a caller can select against the display order.
void SelectRows(Window& w, const QList<int>& positions) {
    QTableView* list = w.Find<QTableView>("LstView");
    list->clearSelection();
    for (int row : positions)
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void Trigger(Window& w, const char* action) {
    w.Find<QAction>(action)->trigger();
}

void SaveFailing(Window& w, const QString& path) {
    uitest::WhileUnwritable(path, [&] { SaveAs(w, path); });
}

} // namespace

// Qt Test finds the private slots by name: one ending in _data fills the table for the slot
// without that ending, which then runs once per row and reads its columns with QFETCH.
class uMainCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QGuiApplication::clipboard()->clear(); }

    void save_writes_the_rows_in_display_order() {
        Window w;
        w.DropStr(QStringLiteral("v1.str"), kFirst);
        w.DropStr(QStringLiteral("v2.str"), kSecond);
        w.window->LstViewColumnClick(2);
        w.window->LstViewColumnClick(2); // ID, descending
        // Drops the events of the two merges, so that the comparison below sees those of the save
        // alone.
        w.dialogs.Forget();
        const QString out = w.dir.filePath(QStringLiteral("out.str"));
        SaveAs(w, out);

        // Numbers, states and previous texts are not written.
        QCOMPARE(uitest::ReadFile(out),
                 StrBytes({{"IDS_D", "もも"}, {"IDS_C", "ぶどう"}, {"IDS_B", "ミカン"}, {"IDS_A", "りんご"}}));
        QCOMPARE(w.dialogs.events, QStringList({"save prompt", "beep", "確認:書込：4"}));
        const ui::SaveRequest& asked = w.dialogs.saveRequests.front();
        QCOMPARE(asked.title, QStringLiteral("保存ファイルの指定"));
        QCOMPARE(asked.filters, QStringList({"STRファイル(*.str)", "テキストファイル(*.txt)", "全てのファイル(*.*)"}));
        QCOMPARE(asked.defaultSuffix, QStringLiteral("str"));
        QCOMPARE(asked.fileName, QString());
        QCOMPARE(asked.filterIndex, 0);
        QVERIFY(w.Find<QProgressBar>("PrgBar")->isHidden());
        QCOMPARE(w.window->SaveFileName(), out);
    }

    void the_prompt_offers_the_last_name_and_file_type() {
        Window w;
        const QString text = w.dir.filePath(QStringLiteral("list.txt"));
        SaveAs(w, text, 1);
        SaveAs(w, text, 1); // replaced without a question
        QCOMPARE(w.dialogs.saveRequests.at(1).fileName, text);
        QCOMPARE(w.dialogs.saveRequests.at(1).filterIndex, 1);
        QCOMPARE(uitest::ReadFile(text), std::string("TXT\r\nNumStrings 0\r\n"));
        QCOMPARE(w.dialogs.events.count(QStringLiteral("確認:書込：0")), 2);
    }

    void save_writes_every_entry_whole_data() {
        QTest::addColumn<Entries>("dropped");
        QTest::addColumn<Entries>("saved");
        // The expected rows stand in ID order, and equal IDs in text order: K/2 before K/1 goes
        // in, K/1 before K/2 comes out, with neither duplicate lost.
        QTest::newRow("duplicate IDs") << Entries{{"K", "2"}, {"K", "1"}} << Entries{{"K", "1"}, {"K", "2"}};
        QTest::newRow("= in a text, empty text")
            << Entries{{"B", ""}, {"A", "x=y=z"}} << Entries{{"A", "x=y=z"}, {"B", ""}};
        QTest::newRow("quotes") << Entries{{"Q", "say \"hi\""}} << Entries{{"Q", "say \"hi\""}};
    }

    void save_writes_every_entry_whole() {
        QFETCH(Entries, dropped);
        QFETCH(Entries, saved);
        Window w;
        w.DropStr(QStringLiteral("in.str"), dropped);
        const QString out = w.dir.filePath(QStringLiteral("out.str"));
        SaveAs(w, out);
        QCOMPARE(uitest::ReadFile(out), StrBytes(saved));
        QCOMPARE(w.dialogs.events.back(), QStringLiteral("確認:書込：%1").arg(saved.size()));
    }

    void cancel_does_nothing_at_all() {
        Window w;
        uitest::WriteFile(w.settingsFile, "[DirSec]\nLastFile=/data/old.str\n");
        // A new window is needed to take up the LastFile written above; the one made with w began
        // without it.
        w.window = std::make_unique<ui::TfmMain>(w.dialogs, w.settingsFile);
        w.window->show();
        w.DropStr(QStringLiteral("v1.str"), kFirst);
        w.dialogs.Forget();
        const QStringList before = QDir(w.dir.path()).entryList(QDir::Files);
        // No answer is queued, so the prompt comes back cancelled, and its one event is the whole
        // record: no beep, no message.
        QTest::mouseClick(w.Find<QPushButton>("BtnSave"), Qt::LeftButton);
        QCOMPARE(w.dialogs.events, QStringList({"save prompt"}));
        QCOMPARE(w.dialogs.saveRequests.front().fileName, QStringLiteral("/data/old.str"));
        QCOMPARE(w.window->SaveFileName(), QStringLiteral("/data/old.str"));
        QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files), before);
        QVERIFY(w.Find<QProgressBar>("PrgBar")->isHidden());
    }

    void a_failed_write_keeps_the_former_file_and_hides_the_bar() {
        Window w;
        w.DropStr(QStringLiteral("v1.str"), kFirst);
        const QString out = uitest::WriteFile(w.dir.filePath(QStringLiteral("out.str")), "former content");
        w.dialogs.Forget();

        SaveFailing(w, out);

        QCOMPARE(uitest::ReadFile(out), std::string("former content"));
        // Only the prompt and the error box: a failed save gives neither the beep nor the
        // confirmation.
        QCOMPARE(w.dialogs.events.size(), 2);
        QCOMPARE(w.dialogs.events.front(), QStringLiteral("save prompt"));
        const auto& box = w.dialogs.messages.back();
        QCOMPARE(box.kind, ui::MessageKind::Error);
        QCOMPARE(box.title, ui::ApplicationTitle(QCoreApplication::applicationFilePath()));
#ifdef Q_OS_WIN
        QCOMPARE(box.text, QStringLiteral("ファイルへのアクセスが拒否されました."));
#else
        QCOMPARE(box.text, QStringLiteral("I/O エラー (%1)").arg(EFBIG)); // the file would grow too large
#endif
        QVERIFY(w.Find<QProgressBar>("PrgBar")->isHidden());
        // The name is taken over once the prompt is answered, so it is the chosen one even though
        // the write failed.
        QCOMPARE(w.window->SaveFileName(), out);
        // Hidden files are listed too, so a leftover whose name starts with a dot would show.
        // entryList sorts by name, which fixes the order compared here.
        QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"out.str", "v1.str"})); // no temporary file left
    }

    void the_copies_of_one_row_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::newRow("IDs") << QStringLiteral("ID") << QStringLiteral("A\r\n");
        QTest::newRow("texts") << QStringLiteral("TEXT") << QStringLiteral("B\r\n");
        QTest::newRow("STR") << QStringLiteral("STR1")
                             << QStringLiteral(
                                    "TXT\r\nNumStrings 1\r\nStringInfo\r\n\tID     \"A\"\r\n\tValue  \"B\"\r\n");
    }

    void the_copies_of_one_row() {
        QFETCH(QString, action);
        QFETCH(QString, text);
        Window w;
        w.DropStr(QStringLiteral("v.str"), {{"A", "B"}});
        SelectRows(w, {0});
        Trigger(w, action.toLatin1().constData());
        QCOMPARE(Clipboard(), text);
    }

    void copies_follow_the_display_order_not_the_order_of_selecting() {
        Window w;
        w.DropStr(QStringLiteral("v.str"), {{"R1", "一"}, {"R2", "二"}, {"R3", "三"}, {"R4", "四"}, {"R5", "五"}});
        // Position 4 (R5) is selected before position 1 (R2), yet R2 is expected first.
        SelectRows(w, {4, 1});
        Trigger(w, "ID");
        QCOMPARE(Clipboard(), QStringLiteral("R2\r\nR5\r\n"));
        Trigger(w, "STR1");
        QCOMPARE(Clipboard(), AsClipboardText(StrBytes({{"R2", "二"}, {"R5", "五"}})));

        w.window->LstViewColumnClick(3);
        w.window->LstViewColumnClick(3); // current text, descending: 五 8CDC, 二 93F1, 四 8E6C, 三 8E4F, 一 88EA
        Trigger(w, "TEXT");
        // The selection stays on R2 and R5 through the sort. Descending by Shift_JIS the rows
        // stand 二 四 三 五 一, so 二 comes before 五; by Unicode 五 (U+4E94) would come before 二
        // (U+4E8C).
        QCOMPARE(Clipboard(), QStringLiteral("二\r\n五\r\n"));
    }

    void texts_are_copied_unchanged_and_quoted_in_the_str_copy() {
        Window w;
        w.DropStr(QStringLiteral("v.str"), {{"E", ""}, {"Q", "say \"hi\""}});
        Trigger(w, "SellAll");
        Trigger(w, "TEXT");
        // The empty text of E is still a line of its own, so lines and selected rows stay in step.
        QCOMPARE(Clipboard(), QStringLiteral("\r\nsay \"hi\"\r\n"));
        Trigger(w, "STR1");
        // Here a quote inside a value is doubled, so say "hi" becomes "say ""hi""" with the outer
        // quotes.
        QCOMPARE(Clipboard(), QStringLiteral("TXT\r\nNumStrings 2\r\nStringInfo\r\n\tID     \"E\"\r\n\tValue  \"\"\r\n"
                                             "StringInfo\r\n\tID     \"Q\"\r\n\tValue  \"say \"\"hi\"\"\"\r\n"));
    }

    void every_row_copied_as_str_is_the_saved_file() {
        Window w;
        w.DropStr(QStringLiteral("v1.str"), kFirst);
        w.DropStr(QStringLiteral("v2.str"), kSecond);
        w.window->LstViewColumnClick(3);
        Trigger(w, "SellAll");
        Trigger(w, "STR1");
        const QString out = w.dir.filePath(QStringLiteral("all.str"));
        SaveAs(w, out);
        QCOMPARE(Clipboard(), AsClipboardText(uitest::ReadFile(out)));
    }

    void nothing_selected_leaves_the_clipboard_alone() {
        Window w;
        w.DropStr(QStringLiteral("v1.str"), kFirst);
        QTableView* list = w.Find<QTableView>("LstView");
        list->clearSelection();
        // Makes row 1 current without selecting it: the copies must go by the selection, not by
        // the current row.
        list->selectionModel()->setCurrentIndex(list->model()->index(1, 0), QItemSelectionModel::NoUpdate);
        // An image tells two failures apart from success: clearing the clipboard loses it, and
        // writing an empty text puts a text in its place.
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(picture);
        for (const char* action : {"ID", "TEXT", "STR1"})
            Trigger(w, action);
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasImage());
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasText());
    }

    void ctrl_c_copies_the_selection_as_str() {
        Window w;
        w.DropStr(QStringLiteral("v.str"), {{"A", "B"}});
        w.window->activateWindow();
        // A shortcut fires only in the active window, and activation arrives through the event
        // loop, so it is waited for before the key is sent.
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        QTableView* list = w.Find<QTableView>("LstView");
        list->setFocus();
        SelectRows(w, {0});
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Clipboard(),
                 QStringLiteral("TXT\r\nNumStrings 1\r\nStringInfo\r\n\tID     \"A\"\r\n\tValue  \"B\"\r\n"));
    }

    void the_context_menu_opens_from_the_keyboard_at_the_current_row() {
        Window w;
        w.DropStr(QStringLiteral("v1.str"), kFirst);
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        QTableView* list = w.Find<QTableView>("LstView");
        list->setFocus();
        list->setCurrentIndex(list->model()->index(2, 1));
        const QRect row = list->visualRect(list->currentIndex());
        QMenu* menu = w.Find<QMenu>("PopupMenu1");

        // Sent to the QWindow, the key enters where real input does and Qt routes it to the
        // focused list; that is why focus and current row are set first.
        QTest::keyClick(w.window->windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(menu->isVisible());
        // The menu opens at or near the centre of the current cell; the extra pixel allows for its
        // corner lying exactly on that centre.
        QVERIFY(menu->geometry().contains(list->viewport()->mapToGlobal(row.center()) + QPoint(1, 1)));
        menu->close();

        // What the platform sends for the menu key.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1), list->mapToGlobal(QPoint(1, 1)));
        // The event carries the position (1, 1), away from the third row, but the menu is expected
        // at the row all the same.
        QCoreApplication::sendEvent(list, &key);
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(menu->geometry().contains(list->viewport()->mapToGlobal(row.center()) + QPoint(1, 1)));
        menu->close();
    }
};

QTEST_MAIN(uMainCommandsTest)
#include "uMainCommands_test.moc"
