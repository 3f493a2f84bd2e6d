// The main window's layout: its components, their places and settings, and which handler answers which event.
#include "ChangeDelegate.h"
#include "FilterBar.h"
#include "FilterListView.h"
#include "TableModel.h"
#include "TranslationDelegate.h"
#include "uMain.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

namespace ui {

namespace {

// Sizes in pixels at 96 dpi; Qt scales them on screens of other resolutions.
constexpr int kClientWidth = 647;
constexpr int kClientHeight = 560;
constexpr int kBarHeight = 39; // Panel2
constexpr int kInset = 6;      // the panels' bevel and border
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kRowHeight = 17;
constexpr int kGap = 8; // between the row count and the note of findings

QFrame* MakePanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    return panel;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QAction* MakeAction(QObject* parent, const char* name, const QString& caption) {
    auto* action = new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QAction* MakeSeparator(QObject* parent, const char* name) {
    QAction* separator = MakeAction(parent, name, QString());
    separator->setSeparator(true);
    return separator;
}

} // namespace

void TfmMain::BuildForm() {
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(QStringLiteral("STRファイルの結合"));
    resize(kClientWidth, kClientHeight);

    Panel1 = MakePanel(this, "Panel1");
    Panel2 = MakePanel(this, "Panel2");

    BuildList();

    BtnClose = MakeButton(Panel2, "BtnClose", QStringLiteral("閉じる"));
    BtnSave = MakeButton(Panel2, "BtnSave", QStringLiteral("保存"));
    BtnClear = MakeButton(Panel2, "BtnClear", QStringLiteral("全消去"));
    PrgBar = new QProgressBar(Panel2);
    PrgBar->setObjectName(QStringLiteral("PrgBar"));
    PrgBar->setTextVisible(false);
    PrgBar->setRange(0, 100);
    PrgBar->setValue(0);
    PrgBar->hide();
    LblRows = new QLabel(Panel2);
    LblRows->setObjectName(QStringLiteral("LblRows"));
    // A flat button: it looks like a note, yet Tab reaches it and Space opens the list.
    BtnFindings = MakeButton(Panel2, "BtnFindings", QString());
    BtnFindings->setFlat(true);
    BtnFindings->setToolTip(QStringLiteral("読み込みで読み飛ばした行の一覧を開きます"));
    BtnFindings->hide();
    BtnSaveTranslation = MakeButton(Panel2, "BtnSaveTranslation", QStringLiteral("翻訳を保存"));
    BtnSaveTranslation->setToolTip(QStringLiteral("開いている翻訳を保存します (Ctrl+S)"));
    BtnSaveTranslation->hide();
    LblCounts = new QLabel(Panel2);
    LblCounts->setObjectName(QStringLiteral("LblCounts"));
    LblCounts->hide();
    LblNote = new QLabel(Panel2);
    LblNote->setObjectName(QStringLiteral("LblNote"));
    LblNote->setTextFormat(Qt::PlainText);
    PrgBar->raise(); // over the count and the note while a job runs

    setTabOrder(LstView, BtnClose);
    setTabOrder(BtnClose, BtnSave);
    setTabOrder(BtnSave, BtnSaveTranslation);
    setTabOrder(BtnSaveTranslation, BtnClear);
    setTabOrder(BtnClear, BtnFindings);

    BuildPopupMenu();
    BuildHelp();
    PlaceControls();
}

// The list over the table: the filter bar above its headings, the marks of 更新 rows in the two text columns.
void TfmMain::BuildList() {
    PnlFilter = new FilterBar;
    LstView = new FilterListView(PnlFilter, Panel1);
    LstView->setObjectName(QStringLiteral("LstView"));
    model_ = new TableModel(rows_, this);
    LstView->setModel(model_);
    auto* marks = new ChangeDelegate(LstView);
    LstView->setItemDelegateForColumn(TableModel::kCurrentText, marks);
    LstView->setItemDelegateForColumn(TableModel::kPreviousText, marks);
    LstView->setItemDelegateForColumn(TableModel::kTranslation,
                                      new TranslationDelegate([this](const QString& why) { ShowNote(why); }, LstView));
    model_->SetTranslationEditor(
        [this](std::uint32_t entry, const QString& text) { return EditTranslation(entry, text); });
    LstView->setSelectionBehavior(QAbstractItemView::SelectRows);
    LstView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LstView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LstView->setShowGrid(true);
    LstView->setWordWrap(false);
    LstView->setTabKeyNavigation(false); // Tab moves on to the buttons
    LstView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Every row the same height, so a million rows cost nothing to lay out.
    QHeaderView* rowHeader = LstView->verticalHeader();
    rowHeader->hide();
    rowHeader->setSectionResizeMode(QHeaderView::Fixed);
    rowHeader->setMinimumSectionSize(1);
    rowHeader->setDefaultSectionSize(std::max(kRowHeight, fontMetrics().height() + 4));
    QHeaderView* columns = LstView->horizontalHeader();
    columns->setSectionsClickable(true);
    columns->setSortIndicatorShown(true);
    columns->setSortIndicatorClearable(true);
    columns->setSortIndicator(-1, Qt::AscendingOrder);
    columns->setStretchLastSection(false);
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = 0; c < TableModel::kColumns; ++c)
        columns->resizeSection(c, ColumnWidth(c));
}

void TfmMain::BuildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    SellAll = MakeAction(this, "SellAll", QStringLiteral("全選択"));
    N1 = MakeSeparator(this, "N1");
    ID = MakeAction(this, "ID", QStringLiteral("ＩＤをコピー"));
    TEXT = MakeAction(this, "TEXT", QStringLiteral("テキストをコピー"));
    STR1 = MakeAction(this, "STR1", QStringLiteral("STR形式でコピー"));
    N3 = MakeSeparator(this, "N3");
    N3->setVisible(false);
    PopupMenu1->addActions({SellAll, N1, ID, TEXT, STR1, N3});

    // Ctrl+C copies the selected rows as STR wherever the focus is in the window, and the menu shows it.
    STR1->setShortcut(QKeySequence::Copy);
    STR1->setShortcutContext(Qt::WindowShortcut);
    STR1->setShortcutVisibleInContextMenu(true);
    addAction(STR1);

    // The file commands: Open at the top, Ctrl+O anywhere in the window; the CSV export and the carried
    // translation at the bottom.
    Open = MakeAction(this, "Open", QStringLiteral("開く..."));
    N2 = MakeSeparator(this, "N2");
    PopupMenu1->insertActions(SellAll, {Open, N2});
    Open->setShortcut(QKeySequence::Open);
    Open->setShortcutContext(Qt::WindowShortcut);
    Open->setShortcutVisibleInContextMenu(true);
    addAction(Open);
    N4 = MakeSeparator(this, "N4");
    CSV1 = MakeAction(this, "CSV1", QStringLiteral("CSV で書き出す..."));
    Carry = MakeAction(this, "Carry", QStringLiteral("翻訳を引き継いで保存..."));
    Review = MakeAction(this, "Review", QStringLiteral("翻訳を確認..."));
    Fill = MakeAction(this, "Fill", QStringLiteral("訳文を取り込んで保存..."));
    PopupMenu1->addActions({N4, CSV1, Carry, Review, Fill});

    // Window shortcuts outside the menu.
    FindText = MakeAction(this, "FindText", QStringLiteral("検索"));
    FindText->setShortcut(QKeySequence::Find);
    NextChg = MakeAction(this, "NextChg", QStringLiteral("次の変更"));
    NextChg->setShortcut(QKeySequence(Qt::Key_F3));
    PrevChg = MakeAction(this, "PrevChg", QStringLiteral("前の変更"));
    PrevChg->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    for (QAction* action : {FindText, NextChg, PrevChg}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }

    // The translation open beside the table: opened and saved from the menu, edited with the usual keys.
    N5 = MakeSeparator(this, "N5");
    OpenTr = MakeAction(this, "OpenTr", QStringLiteral("翻訳を開く..."));
    SaveTr = MakeAction(this, "SaveTr", QStringLiteral("翻訳を保存"));
    SaveTr->setShortcut(QKeySequence::Save);
    UndoTr = MakeAction(this, "UndoTr", QStringLiteral("訳文を元に戻す"));
    UndoTr->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoTr = MakeAction(this, "RedoTr", QStringLiteral("訳文をやり直す"));
    RedoTr->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    PasteTr = MakeAction(this, "PasteTr", QStringLiteral("訳文に貼り付け"));
    PasteTr->setShortcut(QKeySequence::Paste);
    TakeSug = MakeAction(this, "TakeSug", QStringLiteral("候補を訳文に入れる"));
    TakeSug->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    PopupMenu1->addActions({N5, OpenTr, SaveTr, UndoTr, RedoTr, PasteTr, TakeSug});
    for (QAction* action : {SaveTr, UndoTr, RedoTr, PasteTr, TakeSug}) {
        action->setShortcutContext(Qt::WindowShortcut);
        action->setShortcutVisibleInContextMenu(true);
        action->setEnabled(false); // until a translation is open
        addAction(action);
    }
}

void TfmMain::BindEvents() {
    connect(BtnClose, &QPushButton::clicked, this, [this] { Guard([this] { BtnCloseClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { Guard([this] { BtnSaveClick(); }); });
    connect(BtnClear, &QPushButton::clicked, this, [this] { Guard([this] { BtnClearClick(); }); });
    connect(LstView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { Guard([this, column] { LstViewColumnClick(column); }); });
    connect(SellAll, &QAction::triggered, this, [this] { Guard([this] { SellAllClick(); }); });
    connect(ID, &QAction::triggered, this, [this] { Guard([this] { IDClick(); }); });
    connect(TEXT, &QAction::triggered, this, [this] { Guard([this] { TEXTClick(); }); });
    connect(STR1, &QAction::triggered, this, [this] { Guard([this] { STR1Click(); }); });
    connect(Open, &QAction::triggered, this, [this] { Guard([this] { OpenClick(); }); });
    connect(CSV1, &QAction::triggered, this, [this] { Guard([this] { CSV1Click(); }); });
    connect(Carry, &QAction::triggered, this, [this] { Guard([this] { CarryClick(); }); });
    connect(Review, &QAction::triggered, this, [this] { Guard([this] { ReviewClick(); }); });
    connect(Fill, &QAction::triggered, this, [this] { Guard([this] { FillClick(); }); });
    connect(FindText, &QAction::triggered, this, [this] { Guard([this] { FindTextClick(); }); });
    connect(NextChg, &QAction::triggered, this, [this] { Guard([this] { NextChangeClick(); }); });
    connect(PrevChg, &QAction::triggered, this, [this] { Guard([this] { PrevChangeClick(); }); });
    connect(BtnFindings, &QPushButton::clicked, this, [this] { Guard([this] { BtnFindingsClick(); }); });
    connect(OpenTr, &QAction::triggered, this, [this] { Guard([this] { OpenTranslationClick(); }); });
    connect(SaveTr, &QAction::triggered, this, [this] { Guard([this] { SaveTranslationClick(); }); });
    connect(BtnSaveTranslation, &QPushButton::clicked, this, [this] { Guard([this] { SaveTranslationClick(); }); });
    connect(UndoTr, &QAction::triggered, this, [this] { Guard([this] { UndoClick(); }); });
    connect(RedoTr, &QAction::triggered, this, [this] { Guard([this] { RedoClick(); }); });
    connect(PasteTr, &QAction::triggered, this, [this] { Guard([this] { PasteClick(); }); });
    connect(TakeSug, &QAction::triggered, this, [this] { Guard([this] { TakeSuggestionClick(); }); });
    connect(LstView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // Once the click has ended, so that its release does not end the edit as it begins.
        if (open_ && index.isValid())
            QMetaObject::invokeMethod(
                this,
                [this, cell = QPersistentModelIndex(index)] {
                    if (!cell.isValid())
                        return;
                    LstView->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
                    Guard([this] { EditTranslationClick(); });
                },
                Qt::QueuedConnection);
    });
    connect(LstView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Guard([this] { ShowCurrentNote(); }); });
    connect(PnlFilter, &FilterBar::Changed, this, [this] { Guard([this] { FilterChange(); }); });
    connect(PnlFilter, &FilterBar::Left, LstView, [this] { LstView->setFocus(Qt::OtherFocusReason); });
    connect(model_, &QAbstractItemModel::modelReset, this, &TfmMain::ShowRowCount);

    // The menu opens on a right click, the menu key (see eventFilter), and Shift+F10 as on Windows.
    connect(LstView, &QWidget::customContextMenuRequested, this, &TfmMain::ShowPopupMenu);
    LstView->installEventFilter(this);
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), LstView);
    menuKey->setContext(Qt::WidgetShortcut);
    connect(menuKey, &QShortcut::activated, this, &TfmMain::ShowPopupMenuAtCurrentRow);
}

void TfmMain::ShowPopupMenu(const QPoint& viewportPos) {
    PopupMenu1->popup(LstView->viewport()->mapToGlobal(viewportPos));
}

void TfmMain::ShowPopupMenuAtCurrentRow() {
    const QRect current = LstView->visualRect(LstView->currentIndex());
    ShowPopupMenu(current.isValid() ? current.center() : QPoint(0, 0));
}

// The menu key reaches the list as a context-menu event of the keyboard, placed in the list's own coordinates
// rather than its viewport's: the menu goes to the current row instead.
bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
    // F2 and Enter edit the current row's 訳文 while a translation is open, whichever cell is current.
    if (watched == LstView && event->type() == QEvent::KeyPress && open_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool edits = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
        if (edits && (key->key() == Qt::Key_F2 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !Editing()) {
            Guard([this] { EditTranslationClick(); });
            return true;
        }
    }
    if (watched == LstView && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        ShowPopupMenuAtCurrentRow();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceControls();
}

// Panel1 fills the window above Panel2 and holds the list, inset; Panel2 spans the bottom. Close and Save keep
// their distance from the right edge, the progress bar stretches between Clear and Save. The row count and the
// note of findings sit in the bar's place, which it covers only while a job runs.
void TfmMain::PlaceControls() {
    const int w = width();
    const int top = std::max(0, height() - kBarHeight);
    Panel1->setGeometry(0, 0, w, top);
    LstView->setGeometry(kInset, kInset, std::max(0, w - 2 * kInset), std::max(0, top - 2 * kInset));
    Panel2->setGeometry(0, top, w, kBarHeight);
    BtnClose->setGeometry(w - kInset - kButtonWidth, kInset, kButtonWidth, kButtonHeight);
    BtnSave->setGeometry(w - 2 * (kInset + kButtonWidth), kInset, kButtonWidth, kButtonHeight);
    BtnClear->setGeometry(kInset, kInset, kButtonWidth, kButtonHeight);
    // 翻訳を保存 beside Save while a translation is open, as wide as its caption needs.
    const int saveTrWidth = std::max(kButtonWidth, BtnSaveTranslation->sizeHint().width());
    const int saveTrLeft = w - 2 * (kInset + kButtonWidth) - kInset - saveTrWidth;
    BtnSaveTranslation->setGeometry(saveTrLeft, kInset, saveTrWidth, kButtonHeight);
    const int barLeft = 2 * kInset + kButtonWidth;
    const int barRight =
        BtnSaveTranslation->isHidden() ? w - 2 * (kInset + kButtonWidth) - kInset : saveTrLeft - kInset;
    PrgBar->setGeometry(barLeft, kInset, std::max(0, barRight - barLeft), kButtonHeight);
    const int countWidth = std::min(LblRows->sizeHint().width(), std::max(0, barRight - barLeft));
    LblRows->setGeometry(barLeft, kInset, countWidth, kButtonHeight);
    int left = barLeft + countWidth + kGap;
    if (!LblCounts->isHidden()) {
        const int width = std::max(0, std::min(LblCounts->sizeHint().width(), barRight - left));
        LblCounts->setGeometry(left, kInset, width, kButtonHeight);
        left += width + kGap;
    }
    const int findingsWidth = std::max(0, std::min(BtnFindings->sizeHint().width(), barRight - left));
    BtnFindings->setGeometry(left, kInset, findingsWidth, kButtonHeight);
    if (!BtnFindings->isHidden())
        left += findingsWidth + kGap;
    // The note takes what room is left, cut short with an ellipsis; its tooltip holds the whole of it.
    const int noteWidth = std::max(0, barRight - left);
    const QString note = LblNote->toolTip();
    LblNote->setText(LblNote->fontMetrics().elidedText(note, Qt::ElideRight, noteWidth));
    LblNote->setGeometry(left, kInset, noteWidth, kButtonHeight);
}

} // namespace ui
