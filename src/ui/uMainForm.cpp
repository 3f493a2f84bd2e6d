// The main window's layout: its components, their places and settings, and which handler answers which event.
#include "ChangeDelegate.h"
#include "FilterBar.h"
#include "FilterListView.h"
#include "TableModel.h"
#include "uMain.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHeaderView>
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
    PrgBar->raise(); // over the count and the note while a job runs

    setTabOrder(LstView, BtnClose);
    setTabOrder(BtnClose, BtnSave);
    setTabOrder(BtnSave, BtnClear);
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
    const int barLeft = 2 * kInset + kButtonWidth;
    const int barRight = w - 2 * (kInset + kButtonWidth) - kInset;
    PrgBar->setGeometry(barLeft, kInset, std::max(0, barRight - barLeft), kButtonHeight);
    const int countWidth = std::min(LblRows->sizeHint().width(), std::max(0, barRight - barLeft));
    LblRows->setGeometry(barLeft, kInset, countWidth, kButtonHeight);
    const int noteLeft = barLeft + countWidth + kGap;
    BtnFindings->setGeometry(
        noteLeft, kInset, std::max(0, std::min(BtnFindings->sizeHint().width(), barRight - noteLeft)), kButtonHeight);
}

} // namespace ui
