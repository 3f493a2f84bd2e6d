// The list's figures in the real window, on Qt's offscreen platform: filtering a million rows by a search text or a
// state, up to the list's repaint; and painting one screen of rows with the changed characters of 更新 rows marked,
// the view drawn into an image, both when the rows come into view for the first time (their marks made then) and
// when they are painted again.
// Usage: ui_view_bench [ROWS]
#include "StrGenerator.h"

#include "Dialogs.h"
#include "uMain.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The machine is shared: the fastest of several runs is the one least disturbed; the median shows the spread.
struct Figures {
    double fastest;
    double median;
};

Figures Summary(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2]};
}

class BenchDialogs final : public ui::Dialogs {
public:
    void Beep() override {}
    void ShowMessage(ui::MessageKind kind, const QString&, const QString& text) override {
        if (kind == ui::MessageKind::Error) {
            std::fprintf(stderr, "ui_view_bench: %s\n", qPrintable(text));
            std::exit(1);
        }
    }
    std::optional<ui::SaveAnswer> AskSaveFile(const ui::SaveRequest&) override { return std::nullopt; }
    std::optional<ui::OpenAnswer> AskOpenFile(const ui::OpenRequest&) override { return std::nullopt; }
    ui::SaveChanges AskSaveChanges(const QString&, const QString&) override { return ui::SaveChanges::Discard; }
};

template <typename T> T* Find(ui::TfmMain& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (!child) {
        std::fprintf(stderr, "ui_view_bench: no %s\n", name);
        std::exit(1);
    }
    return child;
}

// A text of about `chars` characters, Japanese and ASCII in runs, as UI strings are.
std::string LongText(strgen::Rng& rng, std::size_t chars) {
    std::string text;
    while (text.size() < chars * 3 / 2)
        text += strgen::MakeText(rng);
    return text;
}

// The same text with a few characters replaced, put in and taken out here and there.
std::string Edited(strgen::Rng& rng, std::string text) {
    for (int edit = 0; edit < 3; ++edit) {
        std::size_t at = rng.Below(static_cast<std::uint32_t>(text.size()));
        while (at > 0 && static_cast<unsigned char>(text[at - 1]) >= 0x81) // keep double-byte characters whole
            --at;
        text.insert(at, strgen::MakeText(rng));
    }
    return text;
}

// Filtering by the search field or the state choice, from the change to the repainted list.
void BenchFilter(ui::TfmMain& window, std::size_t rows) {
    QLineEdit* search = Find<QLineEdit>(window, "EdtSearch");
    QComboBox* state = Find<QComboBox>(window, "CmbState");
    auto timed = [&](auto&& change) {
        const Clock::time_point start = Clock::now();
        change();
        QCoreApplication::processEvents();
        return Millis(Clock::now() - start);
    };
    struct Search {
        const char* label;
        QString text;
    };
    const Search searches[] = {
        {"an ID part, \"menu_00\"", QStringLiteral("menu_00")},
        {"ASCII in texts, \"help\"", QStringLiteral("help")},
        {"Japanese, \"設定\"", QStringLiteral("設定")},
        {"full-width, \"ＨＥＬＰ\"", QStringLiteral("ＨＥＬＰ")},
        {"one letter, \"a\"", QStringLiteral("a")},
    };
    constexpr int kRuns = 9;
    for (const Search& s : searches) {
        std::vector<double> on, off;
        for (int run = 0; run < kRuns; ++run) {
            on.push_back(timed([&] { search->setText(s.text); }));
            off.push_back(timed([&] { search->clear(); }));
        }
        search->setText(s.text);
        const int shown = window.findChild<QTableView*>(QStringLiteral("LstView"))->model()->rowCount();
        search->clear();
        const Figures f = Summary(on);
        const Figures back = Summary(off);
        std::printf("filter of %zu rows by %s: %d shown, %.1f ms (median %.1f); back to every row %.1f ms\n", rows,
                    s.label, shown, f.fastest, f.median, back.fastest);
    }
    std::vector<double> updated;
    for (int run = 0; run < kRuns; ++run) {
        updated.push_back(timed([&] { state->setCurrentIndex(state->findText(QStringLiteral("更新"))); }));
        timed([&] { state->setCurrentIndex(0); });
    }
    const Figures f = Summary(updated);
    std::printf("filter of %zu rows by the state 更新: %.1f ms (median %.1f)\n", rows, f.fastest, f.median);
    std::printf("  goal: at most 150 ms, the list's update included\n");
}

// Paints the list's rows into an image: at rows not painted before, the same rows again, and the same rows through
// the standard delegate, which tells what the marks add to what Qt spends on the text itself. The three take turns,
// so that a busy moment of the machine falls on all of them alike.
void BenchPaint(ui::TfmMain& window, const char* what) {
    QTableView* list = Find<QTableView>(window, "LstView");
    QImage image(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = list->verticalScrollBar();
    const int screen = list->viewport()->height() / list->verticalHeader()->defaultSectionSize();
    QAbstractItemDelegate* marks = list->itemDelegateForColumn(3);
    QStyledItemDelegate standard;
    auto render = [&] {
        const Clock::time_point start = Clock::now();
        list->viewport()->render(&image);
        return Millis(Clock::now() - start);
    };
    std::vector<double> cold, warm, plain;
    strgen::Rng rng(11);
    constexpr int kRuns = 25;
    for (int run = 0; run < kRuns; ++run) {
        bar->setValue(static_cast<int>(rng.Below(static_cast<std::uint32_t>(std::max(1, bar->maximum())))));
        QCoreApplication::processEvents();
        cold.push_back(render());
        warm.push_back(render());
        list->setItemDelegateForColumn(3, &standard);
        list->setItemDelegateForColumn(4, &standard);
        plain.push_back(render());
        list->setItemDelegateForColumn(3, marks);
        list->setItemDelegateForColumn(4, marks);
    }
    const Figures c = Summary(cold);
    const Figures w = Summary(warm);
    const Figures p = Summary(plain);
    std::printf("paint of one screen (%d rows, %dx%d) of %s:\n", screen, image.width(), image.height(), what);
    std::printf("  rows new to the view %.2f ms (median %.2f, slowest %.2f); painted again %.2f ms (median %.2f)\n",
                c.fastest, c.median, *std::max_element(cold.begin(), cold.end()), w.fastest, w.median);
    std::printf("  the same rows without marks (the standard delegate): %.2f ms (median %.2f)\n", p.fastest, p.median);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::size_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
    QTemporaryDir dir;
    BenchDialogs dialogs;

    {
        // Two versions of a generated table: 60% 同一, 25% 更新, 10% 追加, 15% of the rows gone.
        ui::TfmMain window(dialogs, dir.filePath(QStringLiteral("velbrook.ini")));
        window.resize(1280, 960);
        window.show();
        strio::StrList base = strgen::MakeStrList(rows);
        strio::StrList next = strgen::MakeNextVersion(base);
        window.MergeStrings(strio::PackedStrList(base));
        window.MergeStrings(strio::PackedStrList(next));
        QCoreApplication::processEvents();
        BenchFilter(window, window.Rows().size());
        BenchPaint(window, "the merged table, one row in four 更新");
    }
    {
        // Texts of UI length, every other row 更新 with a few edits.
        ui::TfmMain window(dialogs, dir.filePath(QStringLiteral("velbrook.ini")));
        window.resize(1280, 960);
        window.show();
        strgen::Rng rng(5);
        strio::StrList base = strgen::MakeStrList(rows);
        strio::StrList next = base;
        for (std::size_t i = 0; i < rows; ++i) {
            base[i].Text = LongText(rng, 40);
            next[i].Text = i % 2 == 0 ? Edited(rng, base[i].Text) : base[i].Text;
        }
        window.MergeStrings(strio::PackedStrList(base));
        window.MergeStrings(strio::PackedStrList(next));
        QCoreApplication::processEvents();
        BenchPaint(window, "texts of about 40 characters, every other row 更新");
        Find<QComboBox>(window, "CmbState")->setCurrentIndex(2); // 更新
        QCoreApplication::processEvents();
        BenchPaint(window, "the same, filtered to 更新: every row marked");

        // Text columns wide enough for whole texts: twice the characters to draw.
        QTableView* list = Find<QTableView>(window, "LstView");
        list->horizontalHeader()->resizeSection(3, 480);
        list->horizontalHeader()->resizeSection(4, 480);
        BenchPaint(window, "the same, both text columns 480 pixels wide");
    }
    std::printf("  goal: at most 16 ms\n");
    return 0;
}
