#include "CommandLine.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QDir>
#include <QLocale>
#include <QMenu>
#include <QTest>

using uitest::Window;

namespace {

// An installation as the package, the zip or the setup program lays it out; gives the program's folder.
QString Install(const QString& root, const QStringList& guides) {
#ifdef Q_OS_WIN
    const QString program = root;
    const QString docs = root;
#else
    const QString program = root + QStringLiteral("/bin");
    const QString docs = root + QStringLiteral("/share/doc/velbrook");
#endif
    QDir().mkpath(program);
    QDir().mkpath(docs);
    for (const QString& guide : guides)
        uitest::WriteFile(docs + QLatin1Char('/') + guide, "<html></html>");
    return program;
}

// As the user presses it, on the list, in the active window.
void PressF1(Window& w) {
    w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QTest::keyClick(w.Find<QWidget>("LstView"), Qt::Key_F1);
}

} // namespace

class uMainHelpTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // F1 opens the guide in the user's language: Japanese, also where none is set; English for any other.
    void f1_opens_the_guide_of_the_users_language_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("guide");
        QTest::newRow("ja_JP") << QLocale(QLocale::Japanese, QLocale::Japan) << "guide.ja.html";
        QTest::newRow("C") << QLocale::c() << "guide.ja.html";
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "guide.en.html";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "guide.en.html";
    }
    void f1_opens_the_guide_of_the_users_language() {
        QFETCH(QLocale, locale);
        QFETCH(QString, guide);
        QLocale::setDefault(locale);
        Window w;
        const QString program = Install(w.dir.filePath(QStringLiteral("usr")), {"guide.ja.html", "guide.en.html"});
        w.window->SetProgramFolder(program);
        PressF1(w);
        QCOMPARE(w.dialogs.events, QStringList{"open url"});
        const QString opened = w.dialogs.openedUrls.at(0).toLocalFile();
        QCOMPARE(QFileInfo(opened).fileName(), guide);
        QVERIFY(QFileInfo(opened).isFile());
    }

    // The last item of the list's menu does what F1 does, and shows the key.
    void the_menus_last_item_opens_it_too() {
        Window w;
        w.window->SetProgramFolder(Install(w.dir.filePath(QStringLiteral("usr")), {"guide.ja.html"}));
        auto* menu = w.Find<QMenu>("PopupMenu1");
        QAction* last = menu->actions().constLast();
        QCOMPARE(last->text(), QStringLiteral("ヘルプ"));
        QCOMPARE(last->shortcut(), QKeySequence(Qt::Key_F1));
        QVERIFY(menu->actions().at(menu->actions().size() - 2)->isSeparator());
        last->trigger();
        QCOMPARE(w.dialogs.openedUrls.size(), std::size_t(1));
        QVERIFY(w.dialogs.openedUrls.at(0).toLocalFile().endsWith(QStringLiteral("/guide.ja.html")));
    }

    // Run from a build tree, the program finds the pages its build made in docs/.
    void from_a_build_tree_it_opens_the_built_guide() {
        Window w;
        QDir().mkpath(w.dir.filePath(QStringLiteral("build/src/ui")));
        QDir().mkpath(w.dir.filePath(QStringLiteral("build/docs")));
        uitest::WriteFile(w.dir.filePath(QStringLiteral("build/docs/guide.ja.html")), "<html></html>");
        w.window->SetProgramFolder(w.dir.filePath(QStringLiteral("build/src/ui")));
        PressF1(w);
        QCOMPARE(w.dialogs.openedUrls.size(), std::size_t(1));
        QCOMPARE(w.dialogs.openedUrls.at(0).toLocalFile(), w.dir.filePath(QStringLiteral("build/docs/guide.ja.html")));
    }

    // Where the guide of the user's language is not installed (the other one does not stand in), a box says where
    // it should be, and nothing is opened.
    void a_missing_guide_gets_a_box_that_says_where_it_should_be() {
        Window w;
        const QString program = Install(w.dir.filePath(QStringLiteral("usr")), {"guide.en.html"});
        w.window->SetProgramFolder(program);
        PressF1(w);
        QVERIFY(w.dialogs.openedUrls.empty());
        QCOMPARE(w.dialogs.messages.size(), std::size_t(1));
        QCOMPARE(w.dialogs.messages.at(0).kind, ui::MessageKind::Warning);
#ifdef Q_OS_WIN
        const QString expected = QDir::toNativeSeparators(program + QStringLiteral("/guide.ja.html"));
#else
        const QString expected = w.dir.filePath(QStringLiteral("usr/share/doc/velbrook/guide.ja.html"));
#endif
        QCOMPARE(w.dialogs.messages.at(0).text,
                 QStringLiteral("使い方のページが見つかりません。\n%1 にあるはずです。").arg(expected));
    }

    // A system that has no browser to show it: the box names the page, so that the user can open it otherwise.
    void a_guide_the_system_cannot_show_gets_a_box_with_its_file() {
        Window w;
        w.window->SetProgramFolder(Install(w.dir.filePath(QStringLiteral("usr")), {"guide.ja.html"}));
        w.dialogs.browserOpens = false;
        PressF1(w);
        QCOMPARE(w.dialogs.openedUrls.size(), std::size_t(1));
        QCOMPARE(w.dialogs.messages.size(), std::size_t(1));
        QVERIFY(
            w.dialogs.messages.at(0).text.startsWith(QStringLiteral("使い方のページをブラウザーで開けませんでした。")));
        QVERIFY(w.dialogs.messages.at(0).text.endsWith(QStringLiteral("guide.ja.html")));
    }

    void help_text_ends_with_the_guides_place() {
        const QStringList lines = ui::HelpText().trimmed().split(QLatin1Char('\n'));
        QVERIFY(lines.at(lines.size() - 2).startsWith(QStringLiteral("The user's guide: ")));
        QVERIFY(lines.at(lines.size() - 2).contains(QStringLiteral("guide.ja.html")));
    }
};

QTEST_MAIN(uMainHelpTest)
#include "uMainHelp_test.moc"
