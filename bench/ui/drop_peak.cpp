// The window's heaviest use: two large files dropped one after the other on the real window (Qt's offscreen
// platform unless another is chosen). Prints each drop's time from the drop to the summary box, then the
// process's peak resident memory against the two files' size.
// Usage: drop_peak OLD NEW
#include "Dialogs.h"
#include "uMain.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

class BenchDialogs final : public ui::Dialogs {
public:
    void Beep() override {}
    void ShowMessage(ui::MessageKind kind, const QString&, const QString& text) override {
        shownAt = Clock::now();
        std::printf("  box: %s\n", qPrintable(text));
        if (kind != ui::MessageKind::Confirmation) {
            std::fprintf(stderr, "drop_peak: %s\n", qPrintable(text));
            std::exit(1);
        }
    }
    std::optional<ui::SaveAnswer> AskSaveFile(const ui::SaveRequest&) override { return std::nullopt; }
    std::optional<ui::OpenAnswer> AskOpenFile(const ui::OpenRequest&) override { return std::nullopt; }
    ui::SaveChanges AskSaveChanges(const QString&, const QString&) override { return ui::SaveChanges::Discard; }

    Clock::time_point shownAt;
};

double PeakMiB() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// From the drop event to the summary box, as the user meets it.
double Drop(ui::TfmMain& window, BenchDialogs& dialogs, const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QWidget* list = window.findChild<QWidget*>(QStringLiteral("LstView"));
    const Clock::time_point start = Clock::now();
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &enter);
    QCoreApplication::sendEvent(list, &drop);
    QCoreApplication::processEvents();
    if (!drop.isAccepted()) {
        std::fprintf(stderr, "drop_peak: the drop was not taken\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(dialogs.shownAt - start).count();
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: drop_peak OLD NEW\n");
        return 2;
    }
    QTemporaryDir dir;
    BenchDialogs dialogs;
    ui::TfmMain fmMain(dialogs, dir.filePath(QStringLiteral("velbrook.ini")));
    fmMain.show();
    QCoreApplication::processEvents();
    const double before = PeakMiB();
    double total = 0;
    for (int i = 1; i <= 2; ++i) {
        const double seconds = Drop(fmMain, dialogs, QString::fromLocal8Bit(argv[i]));
        std::printf("drop of %s: %.3f s to the summary box\n", argv[i], seconds);
        total += seconds;
    }
    const double files =
        static_cast<double>(std::filesystem::file_size(argv[1]) + std::filesystem::file_size(argv[2])) / 1048576.0;
    const double peak = PeakMiB();
    std::printf("both drops: %.3f s\n", total);
    std::printf("peak RSS %.1f MiB (%.1f MiB before the first drop), files %.1f MiB: %.2fx the files\n", peak, before,
                files, peak / files);
    return 0;
}
