/*
 * Drives the STR merge window the way a user does, with drops, clicks, key presses and closing,
 * and checks what appears in the table, the dialogs and the settings file. Dialogs are not shown
 * but recorded as a list of events, so a test drops a file, compares the whole list, and calls
 * Forget() before the step it really wants to watch. Qt Test pairs a slot named x_data with slot x
 * and runs x once per data row. The sort key is read from ui::SortKey, outside the window object,
 * while the settings file is read when a window is constructed and written when it closes.
 */
#include "ErrorBox.h"
#include "Settings.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <sys/stat.h>

using uitest::Entries;
using uitest::Snapshot;
using uitest::Window;

namespace {

// Merging kSecond over kFirst gives one row of each kind: IDS_A is unchanged, IDS_B has a new
// text, IDS_C occurs just in the first set and IDS_D just in the second. Many expected counts and
// orders below rest on this, so changing an entry breaks them.
const Entries kFirst{{"IDS_A", "りんご"}, {"IDS_B", "みかん"}, {"IDS_C", "ぶどう"}};
const Entries kSecond{{"IDS_A", "りんご"}, {"IDS_B", "ミカン"}, {"IDS_D", "もも"}};

// Clicks a column heading as the user does.
void ClickColumn(Window& w, int column) {
    // A header view is a scroll area, so the click has to go to its viewport and in viewport
    // coordinates. Ten pixels in from the left edge stays inside even the 40 pixel column and away
    // from the border, where a press can start a resize instead of a sort.
    QHeaderView* header = w.Find<QTableView>("LstView")->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// A function and not a constant, because applicationFilePath() needs the application object, which
// does not exist yet when globals are initialised.
QString ErrorTitle() {
    return ui::ApplicationTitle(QCoreApplication::applicationFilePath());
}

} // namespace

class uMainTest : public QObject {
    Q_OBJECT

private slots:
    void a_dropped_str_file_is_merged_and_summed_up() {
        Window w;
        w.DropStr(QStringLiteral("v1.str"), kFirst);
        // An event reads "title:text", and a beep comes as an entry of its own before the message.
        // Comparing the whole list also catches a message too many or in the wrong order.
        QCOMPARE(w.dialogs.events, QStringList({"beep", "確認:読込：3 追加：3 更新:0 同一：0"}));
        QCOMPARE(w.dialogs.messages.back().kind, ui::MessageKind::Confirmation);
        QCOMPARE(w.Ids(), QStringList({"IDS_A", "IDS_B", "IDS_C"}));

        // Without this the list would still hold the beep and the summary of the first drop.
        w.dialogs.Forget();
        w.DropStr(QStringLiteral("v2.str"), kSecond);
        // Three entries read: IDS_D is added, IDS_B updated, IDS_A the same. IDS_C is not in the
        // second file but stays in the table, hence four rows and not three.
        QCOMPARE(w.dialogs.events, QStringList({"beep", "確認:読込：3 追加：1 更新:1 同一：1"}));
        QTableView* list = w.Find<QTableView>("LstView");
        QCOMPARE(list->model()->rowCount(), 4);
        // The table is in number order after a merge, so row 1 is IDS_B. Column 3 holds the
        // current text and column 4 the one it replaced.
        QCOMPARE(list->model()->index(1, 3).data().toString(), QStringLiteral("ミカン"));
        QCOMPARE(list->model()->index(1, 4).data().toString(), QStringLiteral("みかん"));
        QVERIFY(w.Find<QProgressBar>("PrgBar")->isHidden());
        QCOMPARE(list->horizontalHeader()->sortIndicatorSection(), 0);
    }

    void refused_drops_leave_the_table_as_it_was_data() {
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QStringList>("events");
        // Refusals by the window's own checks beep and warn, whereas a path that cannot be opened
        // as a file gives an error box under the program's title, with no beep.
        QTest::newRow("two files") << "two" << QStringList({"beep", "警告:ファイルは１つまで！"});
        QTest::newRow("not an STR file") << "text" << QStringList({"beep", "警告:STRファイルではありません"});
        QTest::newRow("named pipe") << "pipe" << QStringList({"beep", "警告:STRファイルではありません"});
        QTest::newRow("folder") << "folder" << QStringList({ErrorTitle() + ":ファイルへのアクセスが拒否されました."});
        QTest::newRow("missing file") << "missing" << QStringList({ErrorTitle() + ":ファイルが見つかりません."});
    }

    void refused_drops_leave_the_table_as_it_was() {
        QFETCH(QString, dropped);
        QFETCH(QStringList, events);
        Window w;
        w.DropStr(QStringLiteral("v1.str"), kFirst);
        w.DropStr(QStringLiteral("v2.str"), kSecond);
        // Taken after two merges, so the table holds unchanged, updated, added and untouched rows,
        // and a refused drop that resets states or previous texts can show up.
        const auto before = Snapshot(*w.window);
        w.dialogs.Forget();

        const QString text = uitest::WriteFile(w.dir.filePath(QStringLiteral("notes.txt")), "hello\r\nworld\r\n");
        // Nobody writes to the pipe: opening it for reading the usual way would wait for ever.
        const QString pipe = w.dir.filePath(QStringLiteral("pipe.str"));
        // The pipe is named .str, so its refusal cannot come from the file extension.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // In the "two" case the first path is a text file, yet the expected warning is about the
        // number of files: the count is checked before the kind. The last branch serves "missing"
        // with a name that is never created.
        const QStringList paths = dropped == "two"      ? QStringList{text, w.dir.filePath(QStringLiteral("v1.str"))}
                                  : dropped == "text"   ? QStringList{text}
                                  : dropped == "pipe"   ? QStringList{pipe}
                                  : dropped == "folder" ? QStringList{w.dir.path()}
                                                        : QStringList{w.dir.filePath(QStringLiteral("gone.str"))};
        // The drop has to go through even for files that are then refused; the refusal shows in
        // the dialogs, not in the drop.
        QVERIFY(uitest::DropFiles(*w.window, paths));
        QCOMPARE(w.dialogs.events, events);
        QCOMPARE(Snapshot(*w.window), before);
        QVERIFY(w.Find<QProgressBar>("PrgBar")->isHidden());
    }

    // A drag that enters a child goes on to the nearest parent that takes drops, and the drop follows it.
    void drops_anywhere_on_the_window_reach_it_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("list") << QStringLiteral("LstView");
        QTest::newRow("list rows") << QStringLiteral("rows");
        QTest::newRow("column headings") << QStringLiteral("headings");
        QTest::newRow("button") << QStringLiteral("BtnSave");
        QTest::newRow("bottom bar") << QStringLiteral("Panel2");
        QTest::newRow("list panel") << QStringLiteral("Panel1");
        QTest::newRow("window") << QStringLiteral("fmMain");
    }

    void drops_anywhere_on_the_window_reach_it() {
        QFETCH(QString, target);
        Window w;
        QTableView* list = w.Find<QTableView>("LstView");
        // "rows" and "headings" are keys of this test, not object names, and lead to the viewports
        // that lie on top of the list and its header. The window needs its own branch because
        // findChild() searches only below the object it is called on.
        QWidget* widget = target == "fmMain"     ? w.window.get()
                          : target == "rows"     ? list->viewport()
                          : target == "headings" ? list->horizontalHeader()->viewport()
                                                 : w.window->findChild<QWidget*>(target);
        // A mistyped name gives a null pointer, which must stop the test before the dereference
        // below.
        QVERIFY(widget);
        const QString file = uitest::WriteFile(w.dir.filePath(QStringLiteral("v1.str")), uitest::StrBytes(kFirst));
        QVERIFY(uitest::DropFiles(*widget, {file}));
        QCOMPARE(w.window->Rows().size(), 3u);
    }

    // The platform hands the name's bytes over percent-encoded in the URL.
    void a_dropped_file_with_a_shift_jis_name_is_merged() {
#ifdef Q_OS_WIN
        QSKIP("names are UTF-16 on Windows");
#else
        Window w;
        // The path is put together as bytes, since Shift_JIS bytes are in general not valid UTF-8
        // and could be lost on the way through a QString.
        const std::string name = ui::PathBytes(w.dir.path()) + "/" + uitest::Ansi("新版.str"); // Shift_JIS
        const uitest::FileNamed file(name, uitest::StrBytes(kFirst));
        // Slashes are left out of the encoding so that the path keeps its parts. fromEncoded()
        // then takes the escapes as they are instead of encoding the percent signs again.
        const QByteArray url = "file://" + QByteArray::fromStdString(name).toPercentEncoding("/");
        QVERIFY(uitest::DropUrls(*w.window, {QUrl::fromEncoded(url)}));
        QCOMPARE(w.dialogs.events, QStringList({"beep", "確認:読込：3 追加：3 更新:0 同一：0"}));
#endif
    }

    void only_local_files_are_taken() {
        Window w;
        QMimeData web;
        // One web address spoils the whole list. The local file stands first, so a check that
        // looked at the first URL alone would wrongly accept the drag.
        web.setUrls({QUrl::fromLocalFile(w.dir.filePath(QStringLiteral("a.str"))),
                     QUrl(QStringLiteral("https://example.org/b.str"))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.window.get(), &enter);
        QVERIFY(!enter.isAccepted());
        QMimeData text;
        // Text that merely looks like a path is not a file drop, since it carries no URLs.
        text.setText(QStringLiteral("/tmp/a.str"));
        QDragEnterEvent textEnter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.window.get(), &textEnter);
        QVERIFY(!textEnter.isAccepted());
    }

    void column_clicks_sort_and_show_the_indicator_data() {
        QTest::addColumn<QList<int>>("clicks");
        // The key is the column number plus one, negative for descending: column 2 gives 3 or -3.
        // Counting from one lets column 0 have a sign too.
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("ids");
        const QStringList up{"IDS_A", "IDS_B", "IDS_C", "IDS_D"};
        const QStringList down{"IDS_D", "IDS_C", "IDS_B", "IDS_A"};
        QTest::newRow("ID once: ascending") << QList<int>{2} << 3 << up;
        QTest::newRow("ID twice: descending") << QList<int>{2, 2} << -3 << down;
        QTest::newRow("ID three times: ascending") << QList<int>{2, 2, 2} << 3 << up;
        // The click on the text column in between breaks the toggling: the keys run 3, 4, 3, not
        // 3, 4, -3.
        QTest::newRow("ID, text, ID: ascending") << QList<int>{2, 3, 2} << 3 << up;
        // The rows already stand in number order after the merge, yet the first click must give 1
        // and not -1; only the second one reverses it.
        QTest::newRow("number twice: descending") << QList<int>{0, 0} << -1 << down;
        // Shift_JIS bytes: ぶ 82D4, も 82E0, り 82E8, ミ 837E
        QTest::newRow("current text") << QList<int>{3} << 4 << QStringList{"IDS_C", "IDS_D", "IDS_A", "IDS_B"};
        // empty, 更新 8D58, 追加 92C7, 同一 93AF
        QTest::newRow("state") << QList<int>{1} << 2 << QStringList{"IDS_C", "IDS_B", "IDS_D", "IDS_A"};
    }

    void column_clicks_sort_and_show_the_indicator() {
        QFETCH(QList<int>, clicks);
        QFETCH(int, key);
        QFETCH(QStringList, ids);
        Window w;
        // Both merges are needed: the first alone would leave the rows without four different
        // states for the state column to sort.
        w.DropStr(QStringLiteral("v1.str"), kFirst);
        w.DropStr(QStringLiteral("v2.str"), kSecond);
        for (int column : clicks)
            ClickColumn(w, column);
        QCOMPARE(ui::SortKey, key);
        QCOMPARE(w.Ids(), ids);
        QHeaderView* header = w.Find<QTableView>("LstView")->horizontalHeader();
        // Turns the key back into what the header shows: -3 gives section 2 and descending.
        QCOMPARE(header->sortIndicatorSection(), std::abs(key) - 1);
        QCOMPARE(header->sortIndicatorOrder(), key < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
    }

    void a_merge_restores_number_order_and_the_key_is_remembered() {
        Window w;
        w.DropStr(QStringLiteral("v1.str"), kFirst);
        ClickColumn(w, 2);
        ClickColumn(w, 2);
        QCOMPARE(w.Ids(), QStringList({"IDS_C", "IDS_B", "IDS_A"}));
        w.DropStr(QStringLiteral("v2.str"), kSecond);
        // IDS_D comes last because it was added last and so has the highest number, although the
        // list was sorted by ID descending before the drop.
        QCOMPARE(w.Ids(), QStringList({"IDS_A", "IDS_B", "IDS_C", "IDS_D"}));
        QHeaderView* header = w.Find<QTableView>("LstView")->horizontalHeader();
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // Here the key and the display differ on purpose: the indicator points at the number
        // column while the key still says ID descending. The next click on ID therefore turns -3
        // into 3.
        QCOMPARE(ui::SortKey, -3);
        ClickColumn(w, 2);
        QCOMPARE(ui::SortKey, 3);
    }

    void the_selection_and_the_current_row_stay_with_their_rows() {
        Window w;
        w.DropStr(QStringLiteral("v1.str"), kFirst);
        w.DropStr(QStringLiteral("v2.str"), kSecond);
        QTableView* list = w.Find<QTableView>("LstView");
        QItemSelectionModel* selection = list->selectionModel();
        const auto* model = list->model();
        // NoUpdate moves the current row without selecting it. The current row, IDS_C, thus
        // differs from the selected ones, IDS_B and IDS_D, and the two can be followed separately.
        selection->setCurrentIndex(model->index(2, 0), QItemSelectionModel::NoUpdate);
        selection->select(model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(model->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

        // Ascending by ID equals the number order here, so only the second click really moves
        // rows.
        ClickColumn(w, 2);
        ClickColumn(w, 2);
        QCOMPARE(w.Ids(), QStringList({"IDS_D", "IDS_C", "IDS_B", "IDS_A"}));
        QCOMPARE(selection->selectedRows().size(), 2);
        // IDS_D went from row 3 to 0 and IDS_B from row 1 to 2, while the current IDS_C went from
        // 2 to 1. A selection kept by row number would still be 1 and 3.
        QVERIFY(selection->isRowSelected(0) && selection->isRowSelected(2));
        QCOMPARE(selection->currentIndex().row(), 1);
    }

    void clear_empties_the_table_and_keeps_the_sort_key() {
        Window w;
        w.DropStr(QStringLiteral("v1.str"), kFirst);
        ClickColumn(w, 3);
        w.dialogs.Forget();
        QTest::mouseClick(w.Find<QPushButton>("BtnClear"), Qt::LeftButton);
        QVERIFY(w.window->Rows().empty());
        QCOMPARE(w.Find<QTableView>("LstView")->model()->rowCount(), 0);
        // Column 3 was clicked once, so the key is 4, and clearing leaves it alone.
        QCOMPARE(ui::SortKey, 4);
        QVERIFY(w.dialogs.events.isEmpty());
        w.DropStr(QStringLiteral("v2.str"), kSecond);
        // Numbering starts again at 1 after clearing. Three rows and not four show that IDS_C from
        // the first file is gone.
        QCOMPARE(w.window->Rows().at(0).Number, 1u);
        QCOMPARE(w.window->Rows().size(), 3u);
    }

    void the_save_file_name_is_read_from_the_settings_at_start_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("name");
        // An empty array means that no file is written at all, which differs from a file with an
        // empty value. Both must give an empty name.
        QTest::newRow("no settings file") << QByteArray() << QString();
        QTest::newRow("stored name") << QByteArray("[Other]\nx=1\n[DirSec]\nLastFile=/data/保存 1.str\n")
                                     << QStringLiteral("/data/保存 1.str");
        QTest::newRow("empty value") << QByteArray("[DirSec]\r\nLastFile=\r\n") << QString();
        QTest::newRow("no key") << QByteArray("[DirSec]\r\nOther=English.str\r\n") << QString();
    }

    void the_save_file_name_is_read_from_the_settings_at_start() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("velbrook.ini"));
        if (!ini.isEmpty())
            uitest::WriteFile(path, ini.toStdString());
        uitest::RecordingDialogs dialogs;
        // Built directly, because the name is read in the constructor and the file has to be in
        // place before that.
        ui::TfmMain window(dialogs, path);
        QCOMPARE(window.SaveFileName(), name);
        QVERIFY(dialogs.events.isEmpty());
    }

    void closing_writes_the_settings_back_and_keeps_the_rest_of_the_file() {
        Window w;
        // The other section has a LastFile key too, so a search for the key that ignores sections
        // would read or replace the wrong line.
        const std::string mine = "; kept as it is\r\n[Other]\r\nLastFile=x\r\n\r\n[DirSec]\r\nLastFile=/old.str\r\n";
        uitest::WriteFile(w.settingsFile, mine);
        // Replaces the window so that the settings just written are read; the first one started
        // before they existed.
        w.window = std::make_unique<ui::TfmMain>(w.dialogs, w.settingsFile);
        w.window->show();
        QFile::remove(w.settingsFile); // written at every end, also when the name did not change
        QTest::mouseClick(w.Find<QPushButton>("BtnClose"), Qt::LeftButton);
        QVERIFY(!w.window->isVisible());
        // With the file gone, the name comes from the window's memory, but the other lines cannot
        // come back. The new file holds just its own section, with LF line ends.
        QCOMPARE(QByteArray::fromStdString(uitest::ReadFile(w.settingsFile)),
                 QByteArray("[DirSec]\nLastFile=/old.str\n"));

        uitest::WriteFile(w.settingsFile, mine);
        w.window = std::make_unique<ui::TfmMain>(w.dialogs, w.settingsFile);
        w.window->close();
        // With the file in place the bytes stay identical, including the comment, the other
        // section and the CR LF line ends.
        QCOMPARE(uitest::ReadFile(w.settingsFile), mine);

        Window fresh;
        fresh.window->close();
        QCOMPARE(QByteArray::fromStdString(uitest::ReadFile(fresh.settingsFile)), QByteArray("[DirSec]\nLastFile=\n"));
        QVERIFY(w.dialogs.events.isEmpty() && fresh.dialogs.events.isEmpty());
    }

    // A name another program or an older version stored (a Shift_JIS name): no save replaced it, so it goes back
    // as it came; on Linux the save prompt offers that very file.
    void a_last_file_that_is_no_utf8_survives_start_and_close_byte_for_byte() {
        Window w;
        const std::string name = ui::PathBytes(w.dir.path()) + "/" + uitest::Ansi("保存版.str"); // Shift_JIS
        const std::string mine = "[DirSec]\r\nLastFile=" + name + "\r\n; mine\r\n";
        uitest::WriteFile(w.settingsFile, mine);
        w.window = std::make_unique<ui::TfmMain>(w.dialogs, w.settingsFile);
        w.window->close();
        QCOMPARE(uitest::ReadFile(w.settingsFile), mine);
#ifndef Q_OS_WIN
        const uitest::FileNamed saved(name);
        w.window = std::make_unique<ui::TfmMain>(w.dialogs, w.settingsFile);
        w.DropStr(QStringLiteral("v1.str"), kFirst);
        // The answer goes through the QString from SaveFileName(), so the save reaches the
        // existing file only if that string turns back into the same Shift_JIS bytes.
        w.dialogs.saveAnswers.push_back(ui::SaveAnswer{w.window->SaveFileName(), 0});
        w.window->BtnSaveClick();
        QCOMPARE(saved.Read(), uitest::StrBytes(kFirst));
        w.window->close();
        QCOMPARE(uitest::ReadFile(w.settingsFile), mine);
#endif
    }

    // Linux allows line breaks in file names; written raw, one would cut the name and leave a stray line.
    void a_save_name_with_a_line_break_is_not_stored_and_the_file_stays_as_it_was_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("LF") << QStringLiteral("a\nb.str");
        QTest::newRow("CR") << QStringLiteral("a\rb.str");
        // Written raw, this one would even open a section of its own in the middle of the
        // settings.
        QTest::newRow("CR LF") << QStringLiteral("a\r\n[x]\r\nb.str");
    }

    void a_save_name_with_a_line_break_is_not_stored_and_the_file_stays_as_it_was() {
        QFETCH(QString, name);
        Window w;
        const std::string mine = "; mine\r\n[DirSec]\r\nLastFile=/old.str\r\nOther=1\r\n";
        uitest::WriteFile(w.settingsFile, mine);
        w.window = std::make_unique<ui::TfmMain>(w.dialogs, w.settingsFile);
        w.DropStr(QStringLiteral("v1.str"), kFirst);
        w.dialogs.saveAnswers.push_back(ui::SaveAnswer{w.dir.filePath(name), 0});
        // Whether the save itself succeeds is not checked here, just the name in use and the
        // settings file.
        w.window->Guard([&] { w.window->BtnSaveClick(); });
        // The window goes on using the new name for this session, while the settings keep the old
        // one for the next start.
        QCOMPARE(w.window->SaveFileName(), w.dir.filePath(name));
        w.window->close();
        QCOMPARE(uitest::ReadFile(w.settingsFile), mine);
        QCOMPARE(ui::settings::ReadLastFile(w.settingsFile), std::string("/old.str"));
    }

    void settings_that_cannot_be_written_give_the_error_box_and_the_program_still_ends() {
        QTemporaryDir dir;
        // A regular file in place of a folder makes the path fail for every user, while removed
        // write permissions would not stop root.
        const QString blocker = uitest::WriteFile(dir.filePath(QStringLiteral("file")), "x");
        const QString path = blocker + QStringLiteral("/velbrook.ini"); // a folder that cannot exist
        uitest::RecordingDialogs dialogs;
        ui::TfmMain window(dialogs, path);
        window.show();
        QVERIFY(window.close());
        // The list covers the start as well, so reading from the impossible path has to pass
        // silently and just the write at the end reports.
        QCOMPARE(dialogs.events, QStringList({ErrorTitle() + ":" + path + " に書き込めません."}));
        QCOMPARE(dialogs.messages.front().kind, ui::MessageKind::Error);
        QVERIFY(!window.isVisible());
    }

    void the_settings_live_beside_the_program_unless_its_folder_cannot_be_written() {
        QTemporaryDir exe;
        QTemporaryDir user;
        QCOMPARE(ui::settings::FilePath(exe.path(), user.path()), exe.filePath(QStringLiteral("velbrook.ini")));
        // A folder that does not exist takes the part of one that cannot be written, and the
        // second argument is then used.
        const QString gone = exe.filePath(QStringLiteral("missing"));
        QCOMPARE(ui::settings::FilePath(gone, user.path()), user.filePath(QStringLiteral("velbrook.ini")));
    }

    void the_layout_follows_the_window_width() {
        Window w;
        // Gaps are 6 pixels throughout. The bottom bar starts at 560 - 39 = 521, the list is 647 -
        // 12 = 635 wide and 521 - 12 = 509 high, and the progress bar fills the space between
        // Clear and Save: 485 - 6 - 87 = 392.
        QCOMPARE(w.window->size(), QSize(647, 560));
        QCOMPARE(w.Find<QFrame>("Panel2")->geometry(), QRect(0, 521, 647, 39));
        QCOMPARE(w.Find<QTableView>("LstView")->geometry(), QRect(6, 6, 635, 509));
        QCOMPARE(w.Find<QPushButton>("BtnClose")->geometry(), QRect(566, 6, 75, 25));
        QCOMPARE(w.Find<QPushButton>("BtnSave")->geometry(), QRect(485, 6, 75, 25));
        QCOMPARE(w.Find<QPushButton>("BtnClear")->geometry(), QRect(6, 6, 75, 25));
        QCOMPARE(w.Find<QProgressBar>("PrgBar")->geometry(), QRect(87, 6, 392, 25));
        QVERIFY(w.Find<QProgressBar>("PrgBar")->isHidden());

        // The extra 100 pixels move Close and Save to the right and widen the list and the
        // progress bar, which has to keep up although it is hidden.
        w.window->resize(747, 560);
        QCOMPARE(w.Find<QPushButton>("BtnClose")->x(), 666);
        QCOMPARE(w.Find<QPushButton>("BtnSave")->x(), 585);
        QCOMPARE(w.Find<QPushButton>("BtnClear")->x(), 6);
        QCOMPARE(w.Find<QProgressBar>("PrgBar")->width(), 492);
        QCOMPARE(w.Find<QTableView>("LstView")->width(), 735);
        QCOMPARE(w.Find<QFrame>("Panel2")->height(), 39);

        QHeaderView* header = w.Find<QTableView>("LstView")->horizontalHeader();
        // Measured after the widening, so this also shows that the columns do not share out the
        // extra width.
        QList<int> widths;
        for (int c = 0; c < 5; ++c)
            widths << header->sectionSize(c);
        QCOMPARE(widths, QList<int>({40, 50, 200, 200, 200}));
        QCOMPARE(w.window->windowTitle(), QStringLiteral("STRファイルの結合"));
    }

    void focus_moves_from_the_list_to_close_save_and_clear() {
        Window w;
        w.window->activateWindow();
        // focusWidget() is null as long as no window of the program is active, and the loop below
        // would dereference it.
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        QTableView* list = w.Find<QTableView>("LstView");
        list->setFocus();
        QStringList order;
        // The name is noted before Tab is pressed, so the list starts with LstView, and the fourth
        // Tab has to lead back to it.
        for (int i = 0; i < 4; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, QStringList({"LstView", "BtnClose", "BtnSave", "BtnClear"}));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("LstView"));
    }

    void the_context_menu_holds_the_commands_in_order() {
        Window w;
        QStringList items;
        // Writes each action as "name:text", a separator as "name-", and adds " hidden" if it is
        // not visible. actions() returns hidden entries too, so N3 keeps its place in the expected
        // list.
        for (QAction* a : w.Find<QMenu>("PopupMenu1")->actions())
            items << a->objectName() + (a->isSeparator() ? "-" : ":" + a->text()) + (a->isVisible() ? "" : " hidden");
        QCOMPARE(items, QStringList({"Open:開く...",
                                     "N2-",
                                     "SellAll:全選択",
                                     "N1-",
                                     "ID:ＩＤをコピー",
                                     "TEXT:テキストをコピー",
                                     "STR1:STR形式でコピー",
                                     "N3- hidden",
                                     "N4-",
                                     "CSV1:CSV で書き出す...",
                                     "Carry:翻訳を引き継いで保存...",
                                     "Review:翻訳を確認...",
                                     "Fill:訳文を取り込んで保存...",
                                     "N5-",
                                     "OpenTr:翻訳を開く...",
                                     "SaveTr:翻訳を保存",
                                     "UndoTr:訳文を元に戻す",
                                     "RedoTr:訳文をやり直す",
                                     "PasteTr:訳文に貼り付け",
                                     "TakeSug:候補を訳文に入れる",
                                     "N6-",
                                     "Help:ヘルプ"}));
        // Compared through the standard keys, so that the expected combination follows the
        // platform.
        QCOMPARE(w.Find<QAction>("STR1")->shortcut(), QKeySequence(QKeySequence::Copy));
        QCOMPARE(w.Find<QAction>("Open")->shortcut(), QKeySequence(QKeySequence::Open));
    }
};

// Creates the QApplication that the widgets need and runs the slots. The .moc file has to be
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(uMainTest)
#include "uMain_test.moc"
