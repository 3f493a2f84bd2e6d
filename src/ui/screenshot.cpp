// Shows the real window with STR files merged into it and saves a picture of it: the picture in the README.
// Usage: velbrook-screenshot OUT.png FILE...   (run under a display, e.g. xvfb-run; see `make screenshot`)
#include "Dialogs.h"
#include "uMain.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// Nobody is there to close the boxes.
class NoDialogs final : public ui::Dialogs {
public:
    void Beep() override {}
    void ShowMessage(ui::MessageKind, const QString& title, const QString& text) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    std::optional<ui::SaveAnswer> AskSaveFile(const ui::SaveRequest&) override { return std::nullopt; }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: velbrook-screenshot OUT.png FILE...\n");
        return 2;
    }
    QTemporaryDir settings;
    NoDialogs dialogs;
    ui::TfmMain fmMain(dialogs, settings.filePath(QStringLiteral("velbrook.ini")));
    fmMain.resize(740, 440); // wide enough for every column
    fmMain.show();
    for (int i = 2; i < argc; ++i)
        fmMain.WMDropFiles({QString::fromLocal8Bit(argv[i])});

    auto* list = fmMain.findChild<QTableView*>(QStringLiteral("LstView"));
    list->setFocus();
    list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->selectionModel()->select(list->model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->selectionModel()->setCurrentIndex(list->model()->index(3, 0), QItemSelectionModel::NoUpdate);

    int status = 1;
    QTimer::singleShot(1000, &fmMain, [&] {
        const QPixmap picture = fmMain.screen()->grabWindow(fmMain.winId());
        status = !picture.isNull() && picture.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        if (status != 0)
            std::fprintf(stderr, "velbrook-screenshot: cannot write %s\n", argv[1]);
        app.quit();
    });
    app.exec();
    return status;
}
