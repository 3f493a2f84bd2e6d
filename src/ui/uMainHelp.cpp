// F1 and ヘルプ: the user's guide, in the user's language, in the system's browser.
#include "Dialogs.h"
#include "Guide.h"
#include "uMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QMenu>
#include <QUrl>

namespace ui {

void TfmMain::BuildHelp() {
    N6 = new QAction(this);
    N6->setObjectName(QStringLiteral("N6"));
    N6->setSeparator(true);
    Help = new QAction(QStringLiteral("ヘルプ"), this);
    Help->setObjectName(QStringLiteral("Help"));
    // F1 anywhere in the window, as desktop programs open their guide; the menu shows it.
    Help->setShortcut(QKeySequence(Qt::Key_F1));
    Help->setShortcutContext(Qt::WindowShortcut);
    Help->setShortcutVisibleInContextMenu(true);
    PopupMenu1->addActions({N6, Help});
    addAction(Help);
    connect(Help, &QAction::triggered, this, [this] { Guard([this] { HelpClick(); }); });
}

void TfmMain::HelpClick() {
    const QString folder = programFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder_;
    const QString language = guide::Language(QLocale());
    const QString file = guide::Find(folder, language);
    if (file.isEmpty()) {
        dialogs_.ShowMessage(MessageKind::Warning, title_,
                             QStringLiteral("使い方のページが見つかりません。\n%1 にあるはずです。")
                                 .arg(guide::InstalledPlace(folder, language)));
        return;
    }
    if (!dialogs_.OpenUrl(QUrl::fromLocalFile(file)))
        dialogs_.ShowMessage(
            MessageKind::Warning, title_,
            QStringLiteral("使い方のページをブラウザーで開けませんでした。\n%1").arg(QDir::toNativeSeparators(file)));
}

} // namespace ui
