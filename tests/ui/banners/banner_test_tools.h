#pragma once

#include "ui/widgets/plivan_button.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace plivan::test {

// The buttons a person sees in `widget`, in layout order (left to right, then top to bottom).
inline QList<PlivanButton*> visibleButtons(const QWidget* widget) {
  QList<PlivanButton*> buttons;
  for (PlivanButton* button : widget->findChildren<PlivanButton*>()) {
    if (button->isVisibleTo(widget)) buttons << button;
  }
  std::sort(buttons.begin(), buttons.end(), [](const PlivanButton* a, const PlivanButton* b) {
    const QPoint pa = a->mapToGlobal(QPoint()), pb = b->mapToGlobal(QPoint());
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
  return buttons;
}

inline QStringList buttonTexts(const QWidget* widget) {
  QStringList texts;
  for (const PlivanButton* button : visibleButtons(widget)) texts << button->text();
  return texts;
}

inline PlivanButton* buttonNamed(const QWidget* widget, const QString& text) {
  for (PlivanButton* button : visibleButtons(widget)) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

// Every label text a person sees in `widget`.
inline QStringList visibleTexts(const QWidget* widget) {
  QStringList texts;
  for (const QLabel* label : widget->findChildren<QLabel*>()) {
    if (label->isVisibleTo(widget) && !label->text().isEmpty()) texts << label->text();
  }
  return texts;
}

}  // namespace plivan::test
