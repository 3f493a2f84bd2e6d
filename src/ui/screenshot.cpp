// Shows the real window with STR files merged into it and saves a picture of it: the picture in the README.
// Usage: velbrook-screenshot OUT.png [--tooltip ID] [--save-dialog DIALOG.png] [--carry-dialog DIALOG.png]
// [--todo-dialog DIALOG.png] [--translation TR --original ORIG --translation-picture PICTURE.png [--edit ID]] FILE...
// (run under a display, e.g. xvfb-run; see `make screenshot`). With --tooltip, the pointer rests on the current text
// of the row ID and its tooltip is in the picture too. With --save-dialog, the Save button is clicked afterwards and
// a picture of the save dialog, in the folder of the first FILE, goes to DIALOG.png. With --carry-dialog and
// --todo-dialog, the translation old_en.str of old.str in that folder is carried over to the files merged: the
// pictures of its save prompt (with its check box) and of the to-do list's (with its file types listed). With
// --translation, the translation TR made from ORIG is opened last, the 訳文 of the row ID (--edit) is being edited,
// and a picture of the wider window goes to PICTURE.png.
#include "Dialogs.h"
#include "QtDialogs.h"
#include "Translations.h"
#include "uMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

void Wait(int milliseconds) {
    QEventLoop wait;
    QTimer::singleShot(milliseconds, &wait, &QEventLoop::quit);
    wait.exec();
}

// Widens the file list's columns and the places beside it to their texts, and the dialog with them, so that no
// size, type or place is cut short.
void FitColumns(QFileDialog& dialog) {
    auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!files || !places || !splitter)
        return;
    QHeaderView* header = files->header();
    constexpr int kPadding = 16;
    for (int c = 0; c < header->count(); ++c) {
        const int before = header->sectionSize(c);
        files->resizeColumnToContents(c);
        header->resizeSection(c, std::max(before, header->sectionSize(c) + kPadding));
    }
    const int placesWidth = places->sizeHintForColumn(0) + 2 * places->frameWidth() + kPadding;
    const int filesWidth = header->length() + 2 * files->frameWidth() + files->verticalScrollBar()->sizeHint().width();
    const int grow = placesWidth + splitter->handleWidth() + filesWidth - splitter->width();
    if (grow > 0) {
        dialog.resize(dialog.width() + grow, dialog.height());
        Wait(100); // laid out anew
    }
    splitter->setSizes({placesWidth, splitter->width() - splitter->handleWidth() - placesWidth});
}

// Nobody is there to close the boxes. A save prompt with a picture to take is shown for a moment, its picture taken,
// and answered as told (cancelled where no answer is given); the open prompts take their answers in turn.
class NoDialogs final : public ui::Dialogs {
public:
    struct Shot {
        QString picture;
        QString answer;
        bool showTypes = false; // the list of file types open in the picture
        bool saved = false;
    };

    void Beep() override {}
    void ShowMessage(ui::MessageKind, const QString& title, const QString& text) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    std::optional<ui::SaveAnswer> AskSaveFile(const ui::SaveRequest& request) override {
        const auto shot = shots.find(request.title);
        if (shot == shots.end())
            return std::nullopt;
        if (shot->second.picture.isEmpty())
            return Answer(shot->second, request);
        std::unique_ptr<QFileDialog> dialog = ui::QtDialogs::MakeSaveDialog(request, parent);
        dialog->resize(760, 420);
        dialog->show();
        Wait(1000); // the folder is listed on a thread of its own
        FitColumns(*dialog);
        Wait(300);
        shot->second.saved = Picture(*dialog, shot->second.showTypes).save(shot->second.picture);
        return Answer(shot->second, request);
    }
    // The dialog; with its list of file types open, the dialog and the list drawn where they are on the screen,
    // on the dialog's background, so that nothing behind them shows.
    static QPixmap Picture(QFileDialog& dialog, bool showTypes) {
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (!showTypes || !types)
            return dialog.grab();
        types->showPopup();
        Wait(500);
        QWidget* list = types->view()->window();
        const QRect area = dialog.frameGeometry().united(list->frameGeometry());
        QPixmap picture(area.size());
        picture.fill(dialog.palette().color(QPalette::Window));
        QPainter painter(&picture);
        painter.drawPixmap(dialog.frameGeometry().topLeft() - area.topLeft(), dialog.grab());
        painter.drawPixmap(list->frameGeometry().topLeft() - area.topLeft(), list->grab());
        painter.end();
        types->hidePopup();
        return picture;
    }
    static std::optional<ui::SaveAnswer> Answer(const Shot& shot, const ui::SaveRequest& request) {
        if (shot.answer.isEmpty())
            return std::nullopt;
        return ui::SaveAnswer{shot.answer, request.filterIndex, request.optionChecked};
    }
    std::optional<ui::OpenAnswer> AskOpenFile(const ui::OpenRequest&) override {
        if (openAnswers.isEmpty())
            return std::nullopt;
        return ui::OpenAnswer{openAnswers.takeFirst(), 0, false};
    }

    // Whether every picture asked for was taken.
    bool AllSaved() const {
        return std::all_of(shots.begin(), shots.end(), [](const auto& shot) {
            if (shot.second.picture.isEmpty() || shot.second.saved)
                return true;
            std::fprintf(stderr, "velbrook-screenshot: cannot write %s\n", qPrintable(shot.second.picture));
            return false;
        });
    }
    ui::SaveChanges AskSaveChanges(const QString&, const QString&) override { return ui::SaveChanges::Discard; }

    QWidget* parent = nullptr;
    std::map<QString, Shot> shots; // by the prompt's title
    QStringList openAnswers;
};

// Asks the list for the tooltip of the current text of the row `id`, as a resting pointer does.
bool ShowToolTip(QTableView& list, const QString& id) {
    const QAbstractItemModel* model = list.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 2).data().toString() != id)
            continue;
        const QPoint at = list.visualRect(model->index(row, 3)).center();
        QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list.viewport(), &help);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ui::InstallQtTranslations();
    QStringList args = app.arguments().mid(1);
    QString tooltipId;
    QString translationFile, originalFile, translationPicture, editId = QStringLiteral("IDS_MSG_LOAD_FAILED");
    NoDialogs dialogs;
    while (args.size() > 2 && args.at(1).startsWith(QStringLiteral("--"))) {
        if (args.at(1) == QStringLiteral("--tooltip"))
            tooltipId = args.at(2);
        else if (args.at(1) == QStringLiteral("--translation"))
            translationFile = args.at(2);
        else if (args.at(1) == QStringLiteral("--original"))
            originalFile = args.at(2);
        else if (args.at(1) == QStringLiteral("--translation-picture"))
            translationPicture = args.at(2);
        else if (args.at(1) == QStringLiteral("--edit"))
            editId = args.at(2);
        else if (args.at(1) == QStringLiteral("--save-dialog"))
            dialogs.shots[QStringLiteral("保存ファイルの指定")].picture = args.at(2);
        else if (args.at(1) == QStringLiteral("--carry-dialog"))
            dialogs.shots[QStringLiteral("引き継いだ翻訳の保存")].picture = args.at(2);
        else if (args.at(1) == QStringLiteral("--todo-dialog"))
            dialogs.shots[QStringLiteral("未翻訳一覧の保存")] = {args.at(2), QString(), true};
        else
            break;
        args.remove(1, 2);
    }
    if (args.size() < 2 || args.at(1).startsWith(QStringLiteral("--"))) {
        std::fprintf(stderr, "usage: velbrook-screenshot OUT.png [--tooltip ID] [--save-dialog DIALOG.png] "
                             "[--carry-dialog DIALOG.png] [--todo-dialog DIALOG.png] "
                             "[--translation TR --original ORIG --translation-picture PICTURE.png [--edit ID]] "
                             "FILE...\n");
        return 2;
    }
    QTemporaryDir settings;
    const QString settingsFile = settings.filePath(QStringLiteral("velbrook.ini"));
    // The save prompt offers a file beside the first one merged.
    QFile ini(settingsFile);
    if (!ini.open(QIODevice::WriteOnly) ||
        ini.write("[DirSec]\r\nLastFile=" + QFile::encodeName(QFileInfo(args.at(1)).absolutePath()) +
                  "/merged.str\r\n") < 0)
        return 1;
    ini.close();
    ui::TfmMain fmMain(dialogs, settingsFile);
    dialogs.parent = &fmMain;
    fmMain.resize(740, 440); // wide enough for every column
    fmMain.move(0, 0);
    fmMain.show();
    for (const QString& file : args.mid(1))
        fmMain.WMDropFiles({file});

    auto* list = fmMain.findChild<QTableView*>(QStringLiteral("LstView"));
    list->setFocus();
    list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->selectionModel()->select(list->model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->selectionModel()->setCurrentIndex(list->model()->index(3, 0), QItemSelectionModel::NoUpdate);

    int status = 1;
    QTimer::singleShot(500, &fmMain, [&] {
        if (!tooltipId.isEmpty() && !ShowToolTip(*list, tooltipId))
            std::fprintf(stderr, "velbrook-screenshot: no row %s\n", qPrintable(tooltipId));
    });
    QTimer::singleShot(1500, &fmMain, [&] {
        // The screen where the window is, so that a tooltip over it is in the picture as well.
        const QRect area = fmMain.frameGeometry();
        const QPixmap picture = fmMain.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        status = !picture.isNull() && picture.save(args.at(0)) ? 0 : 1;
        if (status != 0)
            std::fprintf(stderr, "velbrook-screenshot: cannot write %s\n", qPrintable(args.at(0)));
        if (dialogs.shots.count(QStringLiteral("保存ファイルの指定")))
            fmMain.BtnSaveClick();
        // The carry of the translation beside the first file (old_en.str of old.str) onto the files merged: its
        // save prompt with the check box, then the to-do list's with its kinds of file.
        if (dialogs.shots.count(QStringLiteral("引き継いだ翻訳の保存")) ||
            dialogs.shots.count(QStringLiteral("未翻訳一覧の保存"))) {
            const QDir folder = QFileInfo(args.at(1)).absoluteDir();
            dialogs.openAnswers = {folder.filePath(QStringLiteral("old_en.str")),
                                   folder.filePath(QStringLiteral("old.str"))};
            dialogs.shots[QStringLiteral("引き継いだ翻訳の保存")].answer =
                folder.filePath(QStringLiteral("new_en.str"));
            fmMain.CarryClick();
        }
        if (!dialogs.AllSaved())
            status = 1;
        if (translationPicture.isEmpty()) {
            app.quit();
            return;
        }
        // The translation beside the table, one row's 訳文 being typed.
        fmMain.resize(1000, 440);
        fmMain.OpenTranslationFiles(translationFile, originalFile);
        const QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 2).data().toString() == editId)
                list->setCurrentIndex(model->index(row, 0));
        list->setFocus();
        fmMain.EditTranslationClick();
        if (auto* editor = list->findChild<QLineEdit*>(QStringLiteral("EdtTranslation"))) {
            editor->setText(QStringLiteral("Loading failed. Check the data"));
            editor->end(false);
        } else {
            std::fprintf(stderr, "velbrook-screenshot: no row %s to edit\n", qPrintable(editId));
            status = 1;
        }
        QTimer::singleShot(800, &fmMain, [&] {
            const QRect area = fmMain.frameGeometry();
            const QPixmap picture = fmMain.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
            if (picture.isNull() || !picture.save(translationPicture)) {
                std::fprintf(stderr, "velbrook-screenshot: cannot write %s\n", qPrintable(translationPicture));
                status = 1;
            }
            app.quit();
        });
    });
    app.exec();
    return status;
}
