#pragma once

#include "OpenTranslation.h"
#include "RowFilter.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace ui {

// The filter and search bar above the list: a search field and a choice of state, which together say which rows
// the list shows. The window's Tab order stays as it was (list, Close, Save, Clear): the bar is reached with Ctrl+F
// or the labels' Alt keys; inside it Tab goes from the search field to the state and on to the list, Esc clears the
// search field and Return goes to the list.
class FilterBar final : public QWidget {
    Q_OBJECT
public:
    explicit FilterBar(QWidget* parent = nullptr);

    table::RowFilter Filter() const;
    // The translation's state chosen (未訳, 要確認), which only rows of an open translation have; none for the
    // others.
    std::optional<translation::TranslationState> TranslationFilter() const;
    // The search field's hint names 訳文 too while a translation is open, whose texts the search then covers.
    void SearchesTranslation(bool searches);
    // Puts the focus into the search field, its text selected, as Ctrl+F does.
    void FocusSearch();

signals:
    // The search text or the state choice changed.
    void Changed();
    // The user is done with the bar: the focus should go back to the list.
    void Left();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QLabel* LblSearch = nullptr;
    QLineEdit* EdtSearch = nullptr;
    QLabel* LblState = nullptr;
    QComboBox* CmbState = nullptr;
};

} // namespace ui
