// Shows the real window with STR files merged into it and saves a picture of it: the picture in the README.
// Usage: velbrook-screenshot OUT.png [--tooltip ID] FILE...   (run under a display, e.g. xvfb-run; see
// `make screenshot`). With --tooltip, the pointer rests on the current text of the row ID and its tooltip is in the
// picture too.
#include "Dialogs.h"
#include "uMain.h"

#include <QApplication>
#include <QHelpEvent>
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
    QStringList args = app.arguments().mid(1);
    QString tooltipId;
    if (args.size() > 1 && args.at(1) == QStringLiteral("--tooltip") && args.size() > 2) {
        tooltipId = args.at(2);
        args.remove(1, 2);
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: velbrook-screenshot OUT.png [--tooltip ID] FILE...\n");
        return 2;
    }
    QTemporaryDir settings;
    NoDialogs dialogs;
    ui::TfmMain fmMain(dialogs, settings.filePath(QStringLiteral("velbrook.ini")));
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
        app.quit();
    });
    app.exec();
    return status;
}
