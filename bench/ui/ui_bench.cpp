// The window's heavy paths, timed in the real window on Qt's offscreen platform:
//   a drop of a 100,000-entry file onto a 100,000-row table, up to the summary box, against velbrook-cli doing
//   the same merge in the same run; a sort of 1,000,000 rows by each column; a copy of 1,000,000 selected rows
//   as STR; a save of 1,000,000 rows.
// Usage: ui_bench [ROWS_FOR_THE_DROP [ROWS_FOR_THE_REST]]
#include "StrGenerator.h"

#include "Dialogs.h"
#include "uMain.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The machine is shared: the fastest of several runs is the one least disturbed.
double Fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

// Answers every prompt at once and notes when the last box was asked for.
class BenchDialogs final : public ui::Dialogs {
public:
    void Beep() override {}
    void ShowMessage(ui::MessageKind kind, const QString&, const QString& text) override {
        shownAt = Clock::now();
        if (kind == ui::MessageKind::Error) {
            std::fprintf(stderr, "ui_bench: %s\n", qPrintable(text));
            std::exit(1);
        }
    }
    std::optional<ui::SaveAnswer> AskSaveFile(const ui::SaveRequest&) override { return ui::SaveAnswer{savePath, 0}; }
    std::optional<ui::OpenAnswer> AskOpenFile(const ui::OpenRequest&) override { return std::nullopt; }
    ui::SaveChanges AskSaveChanges(const QString&, const QString&) override { return ui::SaveChanges::Discard; }

    Clock::time_point shownAt;
    QString savePath;
};

void Write(const QString& path, const strio::StrList& list) {
    strio::SaveStrFile(path.toStdString(), list);
}

double RunCli(const QStringList& args) {
    QProcess cli;
    cli.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    const Clock::time_point start = Clock::now();
    cli.start(QStringLiteral(VELBROOK_CLI), args);
    if (!cli.waitForFinished(-1) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0) {
        std::fprintf(stderr, "ui_bench: velbrook-cli %s failed\n", qPrintable(args.join(' ')));
        std::exit(1);
    }
    return Seconds(Clock::now() - start);
}

// From the drop event to the summary box, as the user meets it.
double TimeDrop(ui::TfmMain& window, BenchDialogs& dialogs, const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    const Clock::time_point start = Clock::now();
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QWidget* list = window.findChild<QWidget*>(QStringLiteral("LstView"));
    QCoreApplication::sendEvent(list, &enter);
    QCoreApplication::sendEvent(list, &drop);
    QCoreApplication::processEvents();
    if (!drop.isAccepted()) {
        std::fprintf(stderr, "ui_bench: the drop was not taken\n");
        std::exit(1);
    }
    return Seconds(dialogs.shownAt - start);
}

void BenchDrop(const QTemporaryDir& dir, std::size_t rows) {
    const strio::StrList base = strgen::MakeStrList(rows);
    const QString oldFile = dir.filePath(QStringLiteral("old.str"));
    const QString newFile = dir.filePath(QStringLiteral("new.str"));
    Write(oldFile, base);
    Write(newFile, strgen::MakeNextVersion(base));

    constexpr int kRuns = 9;
    std::vector<double> window, cliBoth, cliOld;
    for (int run = 0; run < kRuns; ++run) {
        BenchDialogs dialogs;
        ui::TfmMain fmMain(dialogs, dir.filePath(QStringLiteral("velbrook.ini")));
        fmMain.show();
        fmMain.WMDropFiles({oldFile});
        QCoreApplication::processEvents();
        window.push_back(TimeDrop(fmMain, dialogs, newFile));
        cliBoth.push_back(RunCli({QStringLiteral("merge"), oldFile, newFile}));
        cliOld.push_back(RunCli({QStringLiteral("merge"), oldFile}));
    }
    // velbrook-cli cannot start from a full table: the second merge costs what `merge OLD NEW` takes more
    // than `merge OLD`.
    const double w = Fastest(window);
    const double cli = Fastest(cliBoth) - Fastest(cliOld);
    std::printf("drop of %zu entries onto %zu rows, to the summary box: %.3f s (fastest of %d)\n", rows, rows, w,
                kRuns);
    std::printf("  velbrook-cli, the same merge: %.3f s (merge OLD NEW %.3f s - merge OLD %.3f s)\n", cli,
                Fastest(cliBoth), Fastest(cliOld));
    std::printf("  window / velbrook-cli: %.2fx (goal: at most 1.5x)\n", w / cli);
}

template <typename F> double Time(F&& job) {
    const Clock::time_point start = Clock::now();
    job();
    QCoreApplication::processEvents(); // the repaint that follows
    return Seconds(Clock::now() - start);
}

void BenchMillion(const QTemporaryDir& dir, std::size_t rows) {
    BenchDialogs dialogs;
    dialogs.savePath = dir.filePath(QStringLiteral("saved.str"));
    ui::TfmMain fmMain(dialogs, dir.filePath(QStringLiteral("velbrook.ini")));
    fmMain.show();
    fmMain.MergeStrings(strio::PackedStrList(strgen::MakeStrList(rows, 7)));
    QCoreApplication::processEvents();

    static const char* const kColumns[] = {"#", "状態", "識別", "現テキスト", "前テキスト"};
    double slowest = 0;
    for (int column = 0; column < 5; ++column) {
        const double up = Time([&] { fmMain.LstViewColumnClick(column); });
        const double down = Time([&] { fmMain.LstViewColumnClick(column); });
        std::printf("sort of %zu rows by %s: ascending %.3f s, descending %.3f s\n", rows, kColumns[column], up, down);
        slowest = std::max({slowest, up, down});
    }
    fmMain.SellAllClick();
    const double selected = Time([&] { fmMain.LstViewColumnClick(2); });
    std::printf("sort of %zu rows by 識別 with every row selected: %.3f s\n", rows, selected);
    std::printf("  slowest sort: %.3f s (goal: at most 1 s)\n", std::max(slowest, selected));

    const double copy = Time([&] { fmMain.STR1Click(); });
    std::printf("copy of %zu selected rows as STR: %.3f s, %lld characters (goal: at most 1 s)\n", rows, copy,
                static_cast<long long>(QGuiApplication::clipboard()->text().size()));

    const double save = Time([&] { fmMain.BtnSaveClick(); });
    std::printf("save of %zu rows: %.3f s (goal: at most 2 s)\n", rows, save);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::size_t dropRows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100'000;
    const std::size_t rows = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1'000'000;
    QTemporaryDir dir;
    BenchDrop(dir, dropRows);
    BenchMillion(dir, rows);
    return 0;
}
