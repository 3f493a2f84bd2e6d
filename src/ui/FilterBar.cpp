/*
 * Builds the bar's search field and state box and turns what they hold into row filters. The state
 * box stores one number per choice, which Filter() and TranslationFilter() each read, so a choice
 * sets at most one of the two state filters. Edits are announced through Changed, and Return, Esc
 * or Tab out of the bar through Left; the receiver then fetches the filters and moves the focus
 * itself.
 */
#include "FilterBar.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <array>

namespace ui {

namespace {

struct StateChoice {
    const char* caption; // UTF-8
    int state;           // a table::RowState, kTranslationStates + a TranslationState, or -1 for any state
};

// Keeps both enums apart in one integer: numbers from 0 to 99 are row states, those from 100
// translation states. RowState values must therefore stay below 100.
constexpr int kTranslationStates = 100;

constexpr std::array<StateChoice, 7> kStates{{
    {"すべて", -1},
    {"追加", static_cast<int>(table::RowState::Added)},
    {"更新", static_cast<int>(table::RowState::Updated)},
    {"同一", static_cast<int>(table::RowState::Identical)},
    {"最後のファイルになし", static_cast<int>(table::RowState::None)},
    {"未訳", kTranslationStates + static_cast<int>(translation::TranslationState::Todo)},
    {"要確認", kTranslationStates + static_cast<int>(translation::TranslationState::Check)},
}};

} // namespace

FilterBar::FilterBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PnlFilter"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    EdtSearch = new QLineEdit(this);
    EdtSearch->setObjectName(QStringLiteral("EdtSearch"));
    EdtSearch->setPlaceholderText(QStringLiteral("識別・テキストを検索"));
    EdtSearch->setClearButtonEnabled(true);
    LblSearch = new QLabel(QStringLiteral("検索(&F):"), this);
    LblSearch->setObjectName(QStringLiteral("LblSearch"));
    LblSearch->setBuddy(EdtSearch);

    CmbState = new QComboBox(this);
    CmbState->setObjectName(QStringLiteral("CmbState"));
    // Filled before currentIndexChanged is connected below, so the first item becoming the current
    // one emits no Changed. The bar starts on "すべて", which is -1.
    for (const StateChoice& choice : kStates)
        CmbState->addItem(QString::fromUtf8(choice.caption), choice.state);
    CmbState->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    LblState = new QLabel(QStringLiteral("状態(&S):"), this);
    LblState->setObjectName(QStringLiteral("LblState"));
    LblState->setBuddy(CmbState);

    // Out of the window's Tab cycle; a click, Ctrl+F or the Alt keys of the labels reach them.
    EdtSearch->setFocusPolicy(Qt::ClickFocus);
    CmbState->setFocusPolicy(Qt::ClickFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    layout->addWidget(LblSearch);
    layout->addWidget(EdtSearch, 1);
    layout->addSpacing(8);
    layout->addWidget(LblState);
    layout->addWidget(CmbState);

    // Key presses go to the child that has the focus; the filter lets the bar see Esc before that
    // child handles it.
    EdtSearch->installEventFilter(this);
    CmbState->installEventFilter(this);
    connect(EdtSearch, &QLineEdit::textChanged, this, &FilterBar::Changed);
    connect(EdtSearch, &QLineEdit::returnPressed, this, &FilterBar::Left);
    connect(CmbState, &QComboBox::currentIndexChanged, this, &FilterBar::Changed);
}

table::RowFilter FilterBar::Filter() const {
    table::RowFilter filter;
    filter.Search = EdtSearch->text().toStdU16String();
    const int state = CmbState->currentData().toInt();
    // For -1 and for translation states the row state keeps the default of RowFilter; the search
    // text is handed over in either case.
    if (state >= 0 && state < kTranslationStates)
        filter.State = static_cast<table::RowState>(state);
    return filter;
}

std::optional<translation::TranslationState> FilterBar::TranslationFilter() const {
    const int state = CmbState->currentData().toInt();
    // Covers -1 as well as the row states. A stored 101 would give the translation state 101 - 100
    // = 1.
    if (state < kTranslationStates)
        return std::nullopt;
    return static_cast<translation::TranslationState>(state - kTranslationStates);
}

void FilterBar::SearchesTranslation(bool searches) {
    EdtSearch->setPlaceholderText(searches ? QStringLiteral("識別・テキスト・訳文を検索")
                                           : QStringLiteral("識別・テキストを検索"));
}

void FilterBar::FocusSearch() {
    EdtSearch->setFocus(Qt::ShortcutFocusReason);
    EdtSearch->selectAll();
}

bool FilterBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // Esc empties the search field; in an empty field, or on the state, it goes back to the list.
        if (watched == EdtSearch && !EdtSearch->text().isEmpty())
            EdtSearch->clear();
        else
            emit Left();
        // The key ends here, so neither the child nor the window acts on the same Esc.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Qt passes a child's Tab or Shift+Tab up to its parent through this method. Only the two moves
// inside the bar are made here; Tab from the state box and Shift+Tab from the search field emit
// Left. Returning true keeps Qt from looking for another widget in its own Tab order.
bool FilterBar::focusNextPrevChild(bool next) {
    if (next && EdtSearch->hasFocus()) {
        CmbState->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (!next && CmbState->hasFocus()) {
        EdtSearch->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    emit Left();
    return true;
}

} // namespace ui
