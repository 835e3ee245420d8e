#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace plivan {

// The caption shown above a form control, in the one field-label style of the program (the same as
// a PlivanTextField's label). It also names the control for screen readers.
QLabel* fieldLabel(const QString& text, QWidget* control, QWidget* parent = nullptr);

}  // namespace plivan
