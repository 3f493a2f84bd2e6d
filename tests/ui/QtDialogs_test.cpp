/*
 * Checks the file dialogs, message boxes and Qt translations without showing a window or waiting
 * for a user. QtDialogs builds each dialog in one function and reads the answer in another, so the
 * tests can inspect a dialog in between, change it as a user would, and then read the result. The
 * order matters at the end: the translation test changes the language of the whole program, so
 * tests that expect Qt's English texts have to come before it.
 */
#include "QtDialogs.h"
#include "Translations.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Lets the enum be used as a column of test data.
Q_DECLARE_METATYPE(ui::MessageKind)

namespace {

// The three filters are in a fixed order, and filterIndex counts from 0: 0 is STR, 1 is text and 2
// is all files. The tests below rely on these positions.
ui::SaveRequest Request(const QString& fileName, int filterIndex) {
    ui::SaveRequest request;
    request.title = QStringLiteral("保存ファイルの指定");
    request.filters = {QStringLiteral("STRファイル(*.str)"), QStringLiteral("テキストファイル(*.txt)"),
                       QStringLiteral("全てのファイル(*.*)")};
    request.defaultSuffix = QStringLiteral("str");
    request.fileName = fileName;
    request.filterIndex = filterIndex;
    request.confirmOverwrite = false; // the Save command's
    return request;
}

} // namespace

class QtDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void the_save_dialog_is_set_up_from_the_request() {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("前回.str"));
        std::unique_ptr<QFileDialog> dialog = ui::QtDialogs::MakeSaveDialog(Request(name, 0), nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("保存ファイルの指定"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->nameFilters(), Request(name, 0).filters);
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("STRファイル(*.str)"));
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("str"));
        QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        // The proposed name comes back as a full path although no such file exists, which a save
        // dialog has to allow.
        QCOMPARE(dialog->selectedFiles(), QStringList{name});
        ui::SaveRequest asking = Request(name, 0);
        asking.confirmOverwrite = true;
        // The request says whether to ask, while Qt's option says not to ask, so the value is
        // inverted on the way.
        QVERIFY(!ui::QtDialogs::MakeSaveDialog(asking, nullptr)->testOption(QFileDialog::DontConfirmOverwrite));

        // The dialog has not been run; the answer is taken from its present state, so an untouched
        // dialog gives back what was requested.
        const ui::SaveAnswer answer = ui::QtDialogs::ReadFileAnswer(*dialog);
        QCOMPARE(answer.fileName, name);
        QCOMPARE(answer.filterIndex, 0);
    }

    // A request with an option gets a check box in the dialog, set as asked; the answer reads it back. A request
    // without one has none.
    void the_save_dialog_shows_the_requested_check_box() {
        QTemporaryDir dir;
        ui::SaveRequest request = Request(dir.filePath(QStringLiteral("new.str")), 0);
        // With an empty option text there is no check box at all, not a hidden or blank one.
        QVERIFY(!ui::QtDialogs::MakeSaveDialog(request, nullptr)->findChild<QCheckBox*>());
        request.option = QStringLiteral("完全一致の候補を訳文に入れる");
        std::unique_ptr<QFileDialog> dialog = ui::QtDialogs::MakeSaveDialog(request, nullptr);
        auto* box = dialog->findChild<QCheckBox*>();
        QVERIFY(box);
        QCOMPARE(box->text(), request.option);
        QVERIFY(!box->isChecked());
        // Read before and after the change, to show that the answer follows the box and not the
        // value first requested.
        QVERIFY(!ui::QtDialogs::ReadFileAnswer(*dialog).optionChecked);
        box->setChecked(true);
        QVERIFY(ui::QtDialogs::ReadFileAnswer(*dialog).optionChecked);
        request.optionChecked = true;
        QVERIFY(ui::QtDialogs::MakeSaveDialog(request, nullptr)->findChild<QCheckBox*>()->isChecked());
    }

    // A name typed without an extension gets the chosen type's; under "*.*", the default one.
    void the_added_extension_follows_the_chosen_file_type_data() {
        QTest::addColumn<int>("startIndex");
        QTest::addColumn<int>("chosenIndex");
        QTest::addColumn<QString>("suffix");
        // The preselected filter must set the extension too, or a name typed without touching the
        // filter would get "str" from the request.
        QTest::newRow("text file preselected") << 1 << 1 << QStringLiteral("txt");
        // "*.*" offers no extension to add, so the request's default, "str", applies.
        QTest::newRow("all files chosen") << 0 << 2 << QStringLiteral("str");
        // Starts from "txt", so the extension has to change back and not just keep its first
        // value.
        QTest::newRow("back to STR") << 1 << 0 << QStringLiteral("str");
    }

    void the_added_extension_follows_the_chosen_file_type() {
        QFETCH(int, startIndex);
        QFETCH(int, chosenIndex);
        QFETCH(QString, suffix);
        const ui::SaveRequest request = Request(QString(), startIndex);
        std::unique_ptr<QFileDialog> dialog = ui::QtDialogs::MakeSaveDialog(request, nullptr);
        dialog->selectNameFilter(request.filters.at(chosenIndex));
        // Selecting a filter in code does not send this signal, which Qt sends when the user picks
        // one, so the test sends it itself.
        emit dialog->filterSelected(request.filters.at(chosenIndex));
        QCOMPARE(dialog->defaultSuffix(), suffix);
        QCOMPARE(ui::QtDialogs::ReadFileAnswer(*dialog).filterIndex, chosenIndex);
    }

    void the_open_dialog_lists_existing_files_of_the_folder_asked_for() {
        QTemporaryDir dir;
        ui::OpenRequest request;
        request.title = QStringLiteral("結合するファイルの指定");
        request.filters = Request(QString(), 0).filters;
        request.folder = dir.path();
        request.filterIndex = 1;
        std::unique_ptr<QFileDialog> dialog = ui::QtDialogs::MakeOpenDialog(request, nullptr);
        QCOMPARE(dialog->windowTitle(), request.title);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        // Both sides go through QDir, so a different spelling of the same path does not matter.
        QCOMPARE(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
        QCOMPARE(dialog->nameFilters(), request.filters);
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("テキストファイル(*.txt)"));

        // A file offered is chosen already.
        const QString offered = dir.filePath(QStringLiteral("前回.str"));
        // The file is created first because this dialog accepts existing files. The temporary
        // QFile closes it again at the end of the statement.
        QFile(offered).open(QIODevice::WriteOnly);
        request.fileName = offered;
        QCOMPARE(ui::QtDialogs::MakeOpenDialog(request, nullptr)->selectedFiles(), QStringList{offered});
    }

    void message_boxes_have_their_title_icon_and_one_ok_button_data() {
        QTest::addColumn<ui::MessageKind>("kind");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::newRow("confirmation") << ui::MessageKind::Confirmation << QMessageBox::Information;
        QTest::newRow("warning") << ui::MessageKind::Warning << QMessageBox::Warning;
        QTest::newRow("error") << ui::MessageKind::Error << QMessageBox::Critical;
    }

    void message_boxes_have_their_title_icon_and_one_ok_button() {
        QFETCH(ui::MessageKind, kind);
        QFETCH(QMessageBox::Icon, icon);
        std::unique_ptr<QMessageBox> box =
            ui::QtDialogs::MakeMessageBox(kind, QStringLiteral("確認"), QStringLiteral("<b>書込：3</b>"), nullptr);
        QCOMPARE(box->windowTitle(), QStringLiteral("確認"));
        QCOMPARE(box->text(), QStringLiteral("<b>書込：3</b>"));
        // As plain text, the tags in the message are shown as typed. With Qt's automatic
        // detection, a file name or text containing "<b>" would be taken for markup.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->icon(), icon);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->standardButton(box->buttons().first()), QMessageBox::Ok);
        // With a single button, Enter and Escape both have to lead to it, so the box can be closed
        // from the keyboard either way.
        QCOMPARE(box->defaultButton(), box->buttons().first());
        QCOMPARE(box->escapeButton(), box->buttons().first());
    }

    // Last: the translations stay installed for the rest of the program.
    void the_save_question_has_three_japanese_answers_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");
        QTest::newRow("save") << QStringLiteral("Save") << int(ui::SaveChanges::Save);
        QTest::newRow("discard") << QStringLiteral("Discard") << int(ui::SaveChanges::Discard);
        QTest::newRow("cancel") << QStringLiteral("Cancel") << int(ui::SaveChanges::Cancel);
        // An empty name stands for closing the box without a click, which must count as Cancel so
        // that nothing is saved or thrown away.
        QTest::newRow("closed") << QString() << int(ui::SaveChanges::Cancel);
    }

    void the_save_question_has_three_japanese_answers() {
        QFETCH(QString, button);
        QFETCH(int, answer);
        const std::unique_ptr<QMessageBox> box = ui::QtDialogs::MakeSaveChangesBox(
            QStringLiteral("velbrook"), QStringLiteral("翻訳の変更を保存しますか"), nullptr);
        QStringList captions;
        for (const QAbstractButton* b : box->buttons())
            captions << b->text();
        // The order of the buttons depends on the platform's style, so the captions are sorted
        // before they are compared.
        captions.sort();
        QCOMPARE(captions, QStringList({"キャンセル", "保存(&S)", "保存しない(&N)"}));
        // The buttons carry fixed English object names, so they can be found whatever their
        // captions say.
        QCOMPARE(box->escapeButton()->objectName(), QStringLiteral("Cancel"));
        // click() works on a box that is not shown, and the box remembers the button for
        // SaveChangesAnswer.
        if (!button.isEmpty())
            box->findChild<QAbstractButton*>(button)->click();
        QCOMPARE(int(ui::QtDialogs::SaveChangesAnswer(*box)), answer);
    }

    void qt_texts_are_japanese_once_the_translations_are_loaded() {
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        QTemporaryDir empty;
        // A folder without translation files must be reported as a failure and leave Qt's texts in
        // English.
        QVERIFY(!ui::InstallQtTranslations(empty.path()));
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
        // The skip comes after the failure case, so that part is still checked on systems without
        // the Japanese texts.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm")))
            QSKIP("Qt's Japanese translations (qt6-translations-l10n) are not installed");
        QVERIFY(ui::InstallQtTranslations());
        // A new button box is made here, so that its caption is looked up after the translations
        // were loaded.
        QCOMPARE(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(),
                 QStringLiteral("キャンセル"));
    }
};

QTEST_MAIN(QtDialogsTest)
#include "QtDialogs_test.moc"
