#include "profiles_fixture.h"
#include "ui/screens/main/main_layout.h"
#include "ui/screens/main/plivan_app.h"
#include "ui/screens/profiles/profile_list_view.h"
#include "ui/screens/profiles/profile_tab.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;

// Names of the accessible objects below `root`, depth first.
void collectNames(QAccessibleInterface* root, QStringList& names, int depth = 0) {
  if (root == nullptr || depth > 40) return;
  const QString name = root->text(QAccessible::Name);
  if (!name.isEmpty()) names << name;
  for (int i = 0; i < root->childCount(); ++i) collectNames(root->child(i), names, depth + 1);
}

class ProfilesWindowTest : public test::ProfilesFixture {};

// What a screen reader finds after choosing "Profiller" in the sidebar through the accessibility
// bus: the title, the five tabs and the rows of the database file.
TEST_F(ProfilesWindowTest, ProfillerShowsItsTitleTabsAndStoredRowsToAScreenReader) {
  PlivanApp window(*services_, [] {});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const auto entries = window.mainLayout()->sidebar()->findChildren<QPushButton*>(u"sidebarEntry"_s);
  ASSERT_EQ(entries.size(), 6);
  QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(entries[1]);
  ASSERT_NE(entry->actionInterface(), nullptr);
  entry->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  ASSERT_EQ(window.mainLayout()->currentIndex(), 1);
  auto* profiles = qobject_cast<ProfilesScreen*>(window.mainLayout()->currentScreen());
  ASSERT_NE(profiles, nullptr);

  QStringList names;
  collectNames(QAccessible::queryAccessibleInterface(profiles), names);
  for (const QString& expected :
       {u"Atölye Profilleri"_s, u"Yazıcılar"_s, u"Malzemeler"_s, u"Stok (Makaralar)"_s, u"Ek Donanım"_s,
        u"Sarf Parçaları"_s, u"Yeni Yazıcı"_s,
        u"Bambu Lab P1S, Bambu Lab • 200 W • 0.4 mm Nozzle, Amortisman 5,60 TL/sa"_s, u"Düzenle"_s,
        u"Sil"_s}) {
    EXPECT_TRUE(names.contains(expected)) << expected.toStdString() << "\n"
                                          << names.join(u'\n').toStdString();
  }

  // The tabs switch from the keyboard, and the list shows the next table's rows.
  profiles->tabBar()->setFocus();
  QTest::keyClick(profiles->tabBar(), Qt::Key_Right);
  EXPECT_EQ(profiles->tabBar()->currentIndex(), ProfilesScreen::materialsTab);
  EXPECT_TRUE(profiles->tab(ProfilesScreen::materialsTab)->list()->isVisible());
  names.clear();
  collectNames(QAccessible::queryAccessibleInterface(profiles->tab(ProfilesScreen::materialsTab)->list()),
               names);
  EXPECT_TRUE(names.contains(u"Porima PETG Beyaz, PETG • Beyaz • 1000 g, 580,00 TL/kg, 580,00 TL / makara"_s))
      << names.join(u'\n').toStdString();
}

}  // namespace
}  // namespace plivan
