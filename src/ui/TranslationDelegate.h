#pragma once

#include <QStyledItemDelegate>
#include <QValidator>

#include <functional>

namespace ui {

// Lets through only a text that an STR file can hold (translation::FromTyped): a keystroke or a paste that would
// put in anything else is undone as it happens, and `refused` gets why.
class TypedTextValidator final : public QValidator {
    Q_OBJECT
public:
    TypedTextValidator(std::function<void(const QString&)> refused, QObject* parent)
        : QValidator(parent), refused_(std::move(refused)) {}
    State validate(QString& input, int& pos) const override;

private:
    std::function<void(const QString&)> refused_;
};

// The editor of 訳文 in place: one line of any length, the STR escapes such as \n typed as they stand in the file.
class TranslationDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    TranslationDelegate(std::function<void(const QString&)> refused, QObject* parent)
        : QStyledItemDelegate(parent), refused_(std::move(refused)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<void(const QString&)> refused_;
};

} // namespace ui
