/*
 * Each cell editor gets its own validator, which hands the reason FromTyped gives for a refusal to
 * the delegate's callback.
 */
#include "TranslationDelegate.h"

#include "OpenTranslation.h"

#include <QLineEdit>

#include <limits>

namespace ui {

QValidator::State TypedTextValidator::validate(QString& input, int&) const {
    const translation::TypedText typed = translation::FromTyped(input.toStdU16String());
    if (!typed.Refusal)
        return Acceptable;
    if (refused_)
        refused_(QString::fromStdString(*typed.Refusal));
    // Invalid, not Intermediate: QLineEdit then drops the change at once instead of letting it
    // stand until Enter.
    return Invalid;
}

QWidget* TranslationDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("EdtTranslation"));
    editor->setFrame(false);
    editor->setMaxLength(std::numeric_limits<int>::max()); // an STR text has no length limit
    // The editor is the validator's parent, so both are deleted together.
    editor->setValidator(new TypedTextValidator(refused_, editor));
    return editor;
}

} // namespace ui
