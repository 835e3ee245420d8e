#pragma once

#include <QString>
#include <QWidget>

namespace plivan {

// The page of a destination whose screen is not in the program yet: its title, an illustration
// and "Bu bölüm yakında kullanıma açılacak."
class ComingSoonPage : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kMessage = QStringLiteral("Bu bölüm yakında kullanıma açılacak.");

  explicit ComingSoonPage(const QString& title, const QString& iconName = {}, QWidget* parent = nullptr);
  QString title() const { return title_; }

 private:
  QString title_;
};

}  // namespace plivan
