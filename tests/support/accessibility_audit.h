#pragma once

#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace plivan::test {

// The controls a screen reader would announce without a name: every visible button, field, switch,
// list, combo box and tab under `root` whose accessible name is empty. Each entry says what it is;
// `checked`, when given, counts the controls looked at (a walk that saw nothing proves nothing).
inline QStringList unnamedControls(QWidget* root, int* checked = nullptr) {
  QStringList unnamed;
  const auto needsName = [](QAccessible::Role role) {
    switch (role) {
      case QAccessible::Button:
      case QAccessible::CheckBox:
      case QAccessible::RadioButton:
      case QAccessible::ComboBox:
      case QAccessible::EditableText:
      case QAccessible::SpinBox:
      case QAccessible::PageTab:
      case QAccessible::ButtonMenu:
      case QAccessible::ButtonDropDown:
      case QAccessible::Slider:
      case QAccessible::List:
        return true;
      default:
        return false;
    }
  };
  const auto describe = [](QAccessibleInterface* node) {
    QObject* object = node->object();
    QString what = object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("?");
    if (object && !object->objectName().isEmpty()) what += QLatin1Char('#') + object->objectName();
    for (QObject* up = object ? object->parent() : nullptr; up; up = up->parent()) {
      if (!up->objectName().isEmpty()) return what + QStringLiteral(" in ") + up->objectName();
    }
    return what;
  };
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
    if (node == nullptr || !node->isValid() || node->state().invisible) return;
    if (needsName(node->role())) {
      if (checked != nullptr) ++*checked;
      if (node->text(QAccessible::Name).trimmed().isEmpty()) unnamed << describe(node);
    }
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
  };
  walk(QAccessible::queryAccessibleInterface(root));
  return unnamed;
}

}  // namespace plivan::test
