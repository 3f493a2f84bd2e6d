// The translation open in the real window, on Qt's offscreen platform, with the files of
// /work/shared/perf/gen_translation.py (old.str, new.str, old_tr.str in DIR):
//   opening the translation over the two versions merged, against velbrook-cli carrying the same files (less its
//   merge, which the window has done before the translation is opened);
//   an edit ended: the row written, checked, the counts and the note shown, the list repainted;
//   with --peak, alone in its process: the window's peak memory with the three files against their size.
// Usage: translation_bench DIR [--peak]
#include "Dialogs.h"
#include "TableModel.h"
#include "uMain.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The machine is shared: the fastest of several runs is the one least disturbed.
double Fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

class BenchDialogs final : public ui::Dialogs {
public:
    void Beep() override {}
    void ShowMessage(ui::MessageKind kind, const QString&, const QString& text) override {
        if (kind == ui::MessageKind::Error) {
            std::fprintf(stderr, "translation_bench: %s\n", qPrintable(text));
            std::exit(1);
        }
    }
    std::optional<ui::SaveAnswer> AskSaveFile(const ui::SaveRequest&) override { return std::nullopt; }
    std::optional<ui::OpenAnswer> AskOpenFile(const ui::OpenRequest&) override { return std::nullopt; }
    ui::SaveChanges AskSaveChanges(const QString&, const QString&) override { return ui::SaveChanges::Discard; }
};

double RunCli(const QStringList& args) {
    QProcess cli;
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const Clock::time_point start = Clock::now();
    cli.start(QStringLiteral(VELBROOK_CLI), args);
    if (!cli.waitForFinished(-1) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0) {
        std::fprintf(stderr, "translation_bench: velbrook-cli %s failed\n", qPrintable(args.join(' ')));
        std::exit(1);
    }
    return Seconds(Clock::now() - start);
}

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Files {
    QString oldFile, newFile, translation;
    explicit Files(const QString& dir)
        : oldFile(dir + QStringLiteral("/old.str")), newFile(dir + QStringLiteral("/new.str")),
          translation(dir + QStringLiteral("/old_tr.str")) {}
    double MiB() const {
        return static_cast<double>(QFileInfo(oldFile).size() + QFileInfo(newFile).size() +
                                   QFileInfo(translation).size()) /
               (1024.0 * 1024.0);
    }
};

// The two versions merged, then the translation opened: the window as a translator leaves it.
void MergeAndOpen(ui::TfmMain& window, const Files& files) {
    window.WMDropFiles({files.oldFile});
    window.WMDropFiles({files.newFile});
    window.OpenTranslationFiles(files.translation, files.oldFile);
    QCoreApplication::processEvents();
}

int Peak(const Files& files) {
    const QTemporaryDir settings;
    BenchDialogs dialogs;
    ui::TfmMain window(dialogs, settings.filePath(QStringLiteral("velbrook.ini")));
    window.show();
    QCoreApplication::processEvents();
    const double before = PeakMiB();
    window.WMDropFiles({files.oldFile});
    window.WMDropFiles({files.newFile});
    QCoreApplication::processEvents();
    const double merged = PeakMiB();
    window.OpenTranslationFiles(files.translation, files.oldFile);
    QCoreApplication::processEvents();
    const double peak = PeakMiB();
    std::printf("peak memory with the three files (%.1f MiB): %.1f MiB in all, %.2fx their size; %.1f MiB past the "
                "empty window's %.1f MiB, %.2fx (goal: at most 2x); the two versions merged alone: %.1f MiB\n",
                files.MiB(), peak, peak / files.MiB(), peak - before, before, (peak - before) / files.MiB(), merged);
    return 0;
}

int Times(const Files& files) {
    const QTemporaryDir out;
    constexpr int kRuns = 3;
    std::vector<double> opened, cliCarry, cliMerge;
    for (int run = 0; run < kRuns; ++run) {
        BenchDialogs dialogs;
        ui::TfmMain window(dialogs, out.filePath(QStringLiteral("velbrook.ini")));
        window.show();
        window.WMDropFiles({files.oldFile});
        window.WMDropFiles({files.newFile});
        QCoreApplication::processEvents();
        const Clock::time_point start = Clock::now();
        window.OpenTranslationFiles(files.translation, files.oldFile);
        QCoreApplication::processEvents(); // the list painted with its new columns
        opened.push_back(Seconds(Clock::now() - start));
        cliCarry.push_back(RunCli({QStringLiteral("carry"), QStringLiteral("--translation"), files.translation,
                                   QStringLiteral("--original"), files.oldFile, files.oldFile, files.newFile,
                                   QStringLiteral("-o"), out.filePath(QStringLiteral("new_tr.str"))}));
        cliMerge.push_back(RunCli({QStringLiteral("merge"), files.oldFile, files.newFile, QStringLiteral("-o"),
                                   out.filePath(QStringLiteral("merged.str"))}));
    }
    const double w = Fastest(opened);
    const double cli = Fastest(cliCarry) - Fastest(cliMerge);
    std::printf("opening the translation over the two versions merged: %.3f s (fastest of %d)\n", w, kRuns);
    std::printf("  velbrook-cli carry of the same files: %.3f s, less its merge (%.3f s): %.3f s\n", Fastest(cliCarry),
                Fastest(cliMerge), cli);
    std::printf("  window / velbrook-cli: %.2fx against the carry less its merge, %.2fx against the whole carry "
                "(goal: at most 1.5x)\n",
                w / cli, w / Fastest(cliCarry));

    // Edits ended as the editor ends them: through the model, the row checked, the counts and the note shown,
    // then the repaint. Rows spread over the table.
    BenchDialogs dialogs;
    ui::TfmMain window(dialogs, out.filePath(QStringLiteral("velbrook.ini")));
    window.resize(1000, 700);
    window.show();
    MergeAndOpen(window, files);
    auto* list = window.findChild<QTableView*>(QStringLiteral("LstView"));
    QAbstractItemModel* model = list->model();
    std::vector<double> edits;
    const int rows = model->rowCount();
    for (int i = 0; i < 200; ++i) {
        const int row = static_cast<int>((static_cast<long long>(i) * 7919 * 104729) % rows);
        const QModelIndex cell = model->index(row, ui::TableModel::kTranslation);
        if (!(model->flags(cell) & Qt::ItemIsEditable))
            continue;
        list->scrollTo(cell);
        QCoreApplication::processEvents();
        const Clock::time_point start = Clock::now();
        model->setData(cell, QStringLiteral("Edited text %1 with {0} and %d").arg(i));
        QCoreApplication::processEvents();
        edits.push_back(Seconds(Clock::now() - start) * 1000.0);
    }
    std::sort(edits.begin(), edits.end());
    std::printf("an edit ended, its row checked, the counts and the note updated, repainted (%zu edits of %d rows): "
                "median %.2f ms, slowest %.2f ms (goal: at most 16 ms)\n",
                edits.size(), rows, edits[edits.size() / 2], edits.back());
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: translation_bench DIR [--peak]\n");
        return 2;
    }
    const Files files(QString::fromLocal8Bit(argv[1]));
    return argc > 2 && std::string_view(argv[2]) == "--peak" ? Peak(files) : Times(files);
}
