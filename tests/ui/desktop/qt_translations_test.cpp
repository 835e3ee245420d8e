/*
 * Checks that once installQtTranslations has run on the application, Qt's own file dialog and a
 * line edit's standard context menu show Turkish labels instead of English ones. The dialog is
 * forced to be non-native so its button box exists as Qt widgets the test can find.
 */
#include "ui/qt_translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace plivan {
namespace {

// Qt's stock dialogs and menus speak Turkish once the program's start-up loaded Qt's translations.
TEST(QtTranslationsTest, StockDialogsAndMenusReadInTurkish) {
  ASSERT_TRUE(installQtTranslations(*QCoreApplication::instance()));

  QFileDialog chooser;
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setAcceptMode(QFileDialog::AcceptOpen);
  auto* buttons = chooser.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  QPushButton* accept = buttons->button(QDialogButtonBox::Open);
  ASSERT_NE(accept, nullptr);
  // Mnemonic ampersands are removed before comparing, so only the visible words count.
  EXPECT_EQ(accept->text().remove(QLatin1Char('&')), QStringLiteral("Aç"));
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
            QStringLiteral("İptal"));

  QLineEdit field(QStringLiteral("PLA"));
  std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
  QStringList texts;
  for (const QAction* action : menu->actions()) {
    // The part after a tab is the shortcut text, so only the first section is kept, with its
    // ampersands stripped.
    texts << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
  }
  EXPECT_TRUE(texts.contains(QStringLiteral("Kopyala"))) << texts.join(u'|').toStdString();
  EXPECT_FALSE(texts.contains(QStringLiteral("Copy")));
}

}  // namespace
}  // namespace plivan
