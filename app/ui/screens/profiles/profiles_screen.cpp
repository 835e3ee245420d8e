/*
 * Puts the profiles screen together: a title, a tab bar and a stack of five pages. Four pages are
 * ProfileTabs filled from one ProfilesController, and one is a spool page handed in from outside.
 * Data moves one way: reload asks the controller to read, its reloaded signal calls showLists, and
 * showLists turns each list into cards for its tab's model or shows the error on every card tab.
 * Edit and delete signals from a tab's list go to openEditor and removeAt, which write through the
 * controller; the controller reads again after each write, which refreshes the tabs. A sync
 * notification or a change to any of the four profile tables also triggers reload.
 */
#include "ui/screens/profiles/profiles_screen.h"

#include "core/app_services.h"
#include "data/database/database_change_notifier.h"
#include "ui/dialogs/printer_form/printer_form_dialog.h"
#include "ui/screens/profiles/consumable_dialog.h"
#include "ui/screens/profiles/hardware_preset_dialog.h"
#include "ui/screens/profiles/material_dialog.h"
#include "ui/screens/profiles/profile_card_model.h"
#include "ui/screens/profiles/profile_list_view.h"
#include "ui/screens/profiles/profile_tab.h"
#include "ui/screens/profiles/profiles_controller.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <exception>

namespace plivan {

namespace {

// Tab i in the bar shows page i in the stack, so this order fixes both, including where the spool
// page sits.
const QStringList kTabNames = {QStringLiteral("Yazıcılar"), QStringLiteral("Malzemeler"),
                               QStringLiteral("Stok (Makaralar)"), QStringLiteral("Ek Donanım"),
                               QStringLiteral("Sarf Parçaları")};

// Only changes to these tables reload the screen; names are compared exactly.
const QStringList kProfileTables = {QStringLiteral("printers"), QStringLiteral("materials"),
                                    QStringLiteral("hardware_presets"), QStringLiteral("consumables")};

// Values follow the field order of ProfileTab::Texts: empty title, empty text, empty button, add
// button, list name.
ProfileTab::Texts textsFor(int tab) {
  switch (tab) {
    case ProfilesScreen::printersTab:
      return {QStringLiteral("Kayıtlı Yazıcı Yok"),
              QStringLiteral("Atölyenizdeki ilk 3D yazıcıyı profillere ekleyin."),
              QStringLiteral("Yeni Yazıcı Ekle"), QStringLiteral("Yeni Yazıcı"), QStringLiteral("Yazıcılar")};
    case ProfilesScreen::materialsTab:
      return {QStringLiteral("Kayıtlı Malzeme Yok"),
              QStringLiteral("Kullandığınız filament veya reçineleri ekleyin."),
              QStringLiteral("Yeni Malzeme Ekle"), QStringLiteral("Yeni Malzeme"),
              QStringLiteral("Malzemeler")};
    case ProfilesScreen::hardwareTab:
      return {QStringLiteral("Ek Donanım Yok"),
              QStringLiteral("Montajda kullandığınız vida, somun veya mıknatıs ön ayarlarını ekleyin."),
              QStringLiteral("Yeni Donanım Ekle"), QStringLiteral("Yeni Donanım"),
              QStringLiteral("Ek Donanım")};
    // Covers the consumables tab and any other index.
    default:
      return {QStringLiteral("Sarf Parçası Yok"),
              QStringLiteral("Nozzle, tabla veya kayış gibi aşınan parçalarınızı ekleyin."),
              QStringLiteral("Yeni Sarf Ekle"), QStringLiteral("Yeni Sarf Parçası"),
              QStringLiteral("Sarf Parçaları")};
  }
}

// One card per record in the controller's order, so card row n is record n; openEditor and
// removeAt rely on this when they turn a row back into a record.
template <typename Entity>
std::vector<ProfileCard> cardsOf(const std::vector<Entity>& records) {
  std::vector<ProfileCard> cards;
  cards.reserve(records.size());
  for (const Entity& record : records) cards.push_back(ProfileCard::of(record));
  return cards;
}

template <typename Entity>
std::optional<Entity> recordAt(const std::vector<Entity>& records, int row) {
  // Out-of-range rows give nullopt, so the -1 sent by the add buttons opens a dialog for a new
  // record.
  if (row < 0 || row >= static_cast<int>(records.size())) return std::nullopt;
  return records[static_cast<size_t>(row)];
}

}  // namespace

ProfilesScreen::ProfilesScreen(AppServices& services, QWidget* spoolTab, QWidget* parent)
    : QWidget(parent),
      services_(services),
      controller_(new ProfilesController(services.database.database(), services.clock, this)),
      spoolTab_(spoolTab) {
  setObjectName(QStringLiteral("plivanPage"));
  setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(32, 28, 32, 20);
  column->setSpacing(16);

  auto* heading = new QHBoxLayout();
  heading->setSpacing(12);
  auto* icon = new PlivanIcon(QStringLiteral("profiller"), 26, AppTheme::primary(), this);
  heading->addWidget(icon);
  title_ = new QLabel(QStringLiteral("Atölye Profilleri"), this);
  title_->setObjectName(QStringLiteral("plivanPageTitle"));
  title_->setAccessibleName(title_->text());
  heading->addWidget(title_, 1);
  column->addLayout(heading);

  tabs_ = new QTabBar(this);
  tabs_->setAccessibleName(QStringLiteral("Profil sekmeleri"));
  tabs_->setExpanding(false);
  tabs_->setDrawBase(false);
  tabs_->setFocusPolicy(Qt::StrongFocus);
  tabs_->setUsesScrollButtons(true);
  tabs_->setElideMode(Qt::ElideNone);
  for (const QString& name : kTabNames) tabs_->addTab(name);
  tabRow_ = new QHBoxLayout();
  tabRow_->setContentsMargins(0, 0, 0, 0);
  tabRow_->addStretch(1);
  tabRow_->addWidget(tabs_);
  tabRow_->addStretch(1);
  column->addLayout(tabRow_);

  pages_ = new QStackedWidget(this);
  for (int i = 0; i < kTabNames.size(); ++i) {
    if (i == spoolsTab) {
      // Without a spool page, a blank widget keeps the stack's indices in line with the tab bar;
      // addWidget reparents it to the stack.
      if (spoolTab_ == nullptr) spoolTab_ = new QWidget();
      pages_->addWidget(spoolTab_);
      continue;
    }
    auto* tab = new ProfileTab(textsFor(i), pages_);
    tab->setAccessibleName(kTabNames[i]);
    // The spool index gets no entry here; the loops over cardTabs_ skip null entries.
    cardTabs_[static_cast<size_t>(i)] = tab;
    pages_->addWidget(tab);
    // Row -1 asks for a new record.
    connect(tab, &ProfileTab::addRequested, this, [this, i] { openEditor(i, -1); });
    connect(tab, &ProfileTab::retryRequested, this, &ProfilesScreen::reload);
    connect(tab->list(), &ProfileListView::editRequested, this, [this, i](int row) { openEditor(i, row); });
    // removeAt deletes at once, with no confirmation step here.
    connect(tab->list(), &ProfileListView::deleteRequested, this, [this, i](int row) { removeAt(i, row); });
  }
  column->addWidget(pages_, 1);
  // Only the bar drives the stack, and setCurrentTab goes through the bar, so the two stay in
  // step.
  connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);

  connect(controller_, &ProfilesController::reloaded, this, &ProfilesScreen::showLists);
  services.syncNotifier.addListener(this, [this] { reload(); });
  connect(&services.database.database().changes(), &DatabaseChangeNotifier::tablesChanged, this,
          [this](const QStringList& tables) {
            for (const QString& table : tables) {
              // One reload per batch, however many profile tables it names.
              if (kProfileTables.contains(table)) {
                reload();
                return;
              }
            }
          });
  // The first read runs in the constructor; reloaded is connected above, so the tabs are filled,
  // or show the error, as soon as it returns.
  reload();
}

ProfilesScreen::~ProfilesScreen() = default;

ProfileTab* ProfilesScreen::tab(int index) const {
  // Out-of-range indices give null.
  if (index < 0 || index >= static_cast<int>(cardTabs_.size())) return nullptr;
  return cardTabs_[static_cast<size_t>(index)];
}

void ProfilesScreen::setCurrentTab(int index) {
  tabs_->setCurrentIndex(index);
}

void ProfilesScreen::reload() {
  controller_->reload();
}

void ProfilesScreen::showLists() {
  const ProfilesController& c = *controller_;
  // On a read error every card tab shows the message, and the models keep their old cards.
  if (c.hasError()) {
    for (ProfileTab* tab : cardTabs_) {
      if (tab != nullptr) tab->showError(c.error());
    }
    return;
  }
  // Indexed without a null check, so each of these four indices must hold a tab.
  cardTabs_[printersTab]->model()->setCards(cardsOf(c.printers()));
  cardTabs_[materialsTab]->model()->setCards(cardsOf(c.materials()));
  cardTabs_[hardwareTab]->model()->setCards(cardsOf(c.hardwarePresets()));
  cardTabs_[consumablesTab]->model()->setCards(cardsOf(c.consumables()));
  for (ProfileTab* tab : cardTabs_) {
    if (tab != nullptr) tab->showCards();
  }
  // Sent after every successful read, with the materials copied into a QList; not sent on error.
  emit materialsLoaded(QList<MaterialEntity>(c.materials().begin(), c.materials().end()));
}

void ProfilesScreen::openEditor(int tab, int row) {
  switch (tab) {
    case printersTab:
      openPrinterForm(row);
      break;
    case materialsTab:
      openMaterialDialog(row);
      break;
    case hardwareTab:
      openHardwarePresetDialog(row);
      break;
    case consumablesTab:
      openConsumableDialog(row);
      break;
    default:
      break;
  }
}

PrinterFormDialog* ProfilesScreen::openPrinterForm(int row) {
  // Copied to a local so the lambda captures the controller pointer rather than this.
  ProfilesController* controller = controller_;
  auto* dialog = new PrinterFormDialog(
      recordAt(controller_->printers(), row),
      [controller](PrinterEntity printer) -> QCoro::Task<void> {
        controller->savePrinter(printer);
        co_return;
      },
      services_.printerCatalog, services_.clock, this);
  // open() shows the dialog window-modally and returns at once; WA_DeleteOnClose frees it when it
  // closes.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

MaterialDialog* ProfilesScreen::openMaterialDialog(int row) {
  auto* dialog = new MaterialDialog(
      recordAt(controller_->materials(), row),
      [controller = controller_](const MaterialEntity& material) { controller->saveMaterial(material); },
      services_.clock, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

HardwarePresetDialog* ProfilesScreen::openHardwarePresetDialog(int row) {
  auto* dialog = new HardwarePresetDialog(
      recordAt(controller_->hardwarePresets(), row),
      [controller = controller_](const HardwarePresetEntity& preset) {
        controller->saveHardwarePreset(preset);
      },
      services_.clock, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

ConsumableDialog* ProfilesScreen::openConsumableDialog(int row) {
  auto* dialog = new ConsumableDialog(
      recordAt(controller_->consumables(), row),
      [controller = controller_](const ConsumableEntity& consumable) {
        controller->saveConsumable(consumable);
      },
      services_.clock, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

// The row is turned into an id against the lists as they are now; an out-of-range row does
// nothing.
void ProfilesScreen::removeAt(int tab, int row) {
  ProfilesController& c = *controller_;
  try {
    switch (tab) {
      case printersTab:
        if (auto printer = recordAt(c.printers(), row)) c.removePrinter(printer->id);
        break;
      case materialsTab:
        if (auto material = recordAt(c.materials(), row)) c.removeMaterial(material->id);
        break;
      case hardwareTab:
        if (auto preset = recordAt(c.hardwarePresets(), row)) c.removeHardwarePreset(preset->id);
        break;
      case consumablesTab:
        if (auto consumable = recordAt(c.consumables(), row)) c.removeConsumable(consumable->id);
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    // The controller has already read the lists again, so only the message is left to show.
    BottomMessage::showError(this, QStringLiteral("Hata: ") + QString::fromUtf8(e.what()));
  }
}

void ProfilesScreen::placeTabBar(int width) {
  // Acts only when the width crosses kNarrowWidth; centred_ holds the last layout, so other
  // resizes change nothing.
  const bool centred = width >= kNarrowWidth;
  if (centred == centred_) return;
  centred_ = centred;
  // Narrow: the bar starts at the left and scrolls; wide: it stands in the middle.
  tabRow_->setStretch(0, centred ? 1 : 0);
  // Item 1 is the bar and items 0 and 2 are the spacers around it; e.g. a width below kNarrowWidth
  // gives stretches 0, 1, 0, so the bar takes the whole row.
  tabRow_->setStretch(1, centred ? 0 : 1);
  tabRow_->setStretch(2, centred ? 1 : 0);
}

void ProfilesScreen::resizeEvent(QResizeEvent* event) {
  // Runs before the base handler and uses the new width.
  placeTabBar(event->size().width());
  QWidget::resizeEvent(event);
}

}  // namespace plivan
