/*
 * Creates a form caption that carries the field-label role and, given a control, is that control's
 * buddy and gives it its accessible name.
 */
#include "ui/widgets/field_label.h"

#include <QLabel>

namespace plivan {

QLabel* fieldLabel(const QString& text, QWidget* control, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty("role", QStringLiteral("fieldLabel"));
  // With a null control the label is a plain caption.
  if (control != nullptr) {
    label->setBuddy(control);
    control->setAccessibleName(text);
  }
  return label;
}

}  // namespace plivan
