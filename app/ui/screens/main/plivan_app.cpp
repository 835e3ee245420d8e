/*
 * Sets up the top-level window. It builds the MainLayout from the services' shared files and
 * version, using the caller's update check or a background one. It then registers a factory for
 * each destination index from 0 to 5 and sets the two banners. The factories capture this and read
 * services_ each time they run, so the rebuilt history and orders screens get fresh objects on
 * every call.
 */
#include "ui/screens/main/plivan_app.h"

#include "core/app_services.h"
#include "core/order/customer_service.h"
#include "ui/banners/slicer_watch_banner.h"
#include "ui/banners/update_banner_host.h"
#include "ui/screens/account/account_screen.h"
#include "ui/screens/calculator/calculator_screen.h"
#include "ui/screens/history/history_screen.h"
#include "ui/screens/orders/customer_form_dialog.h"
#include "ui/screens/orders/orders_screen.h"
#include "ui/screens/profiles/profiles_controller.h"
#include "ui/screens/profiles/profiles_screen.h"
#include "ui/screens/reports/reports_tab.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/screens/spools/spool_tab.h"
#include "ui/screens/sync/sync_card.h"
#include "ui/ui_logging.h"

#include <QVBoxLayout>

#include <exception>

namespace plivan {

namespace {

// Fire and forget: an available update reaches the banner through the service's value.
MainLayout::UpdateCheck backgroundCheck(UpdateService& service) {
  // Each call starts one check. A failure is only logged, and the banner stays as it was.
  return [&service] {
    // The service is passed as a parameter rather than captured, so the coroutine frame keeps its
    // own reference after the temporary lambda is gone.
    [](UpdateService& updates) -> QCoro::Task<> {
      try {
        co_await updates.checkForUpdate(false);
      } catch (const std::exception& error) {
        qCWarning(plivanUi) << "update check failed:" << error.what();
      }
    }(service);
  };
}

}  // namespace

PlivanApp::PlivanApp(AppServices& services, MainLayout::UpdateCheck updateCheck, QWidget* parent)
    : QWidget(parent),
      services_(services),
      layout_(new MainLayout(services.sharedFiles, services.updates.currentVersion(),
                             updateCheck ? std::move(updateCheck) : backgroundCheck(services.updates),
                             this)) {
  setWindowTitle(QStringLiteral("Plivan"));
  setObjectName(QStringLiteral("plivanWindow"));
  // The minimum width is below MainLayout's 860, so the narrow bottom-bar layout can be reached.
  setMinimumSize(360, 480);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(layout_);
  // Index 0 is current, so setting its factory builds the calculator right away. The other screens
  // wait for their first visit.
  placeScreens();
  move(kDefaultX, kDefaultY);
  resize(kDefaultWidth, kDefaultHeight);
}

void PlivanApp::placeScreens() {
  // Screens that exist are placed here; the others keep their "coming soon" page.
  layout_->setScreenFactory(0, [this] {
    return new CalculatorScreen(services_.database.database(), services_.clock, services_.sharedFiles,
                                services_.syncNotifier);
  });
  layout_->setScreenFactory(1, [this] {
    // The spool tab is built first and handed to the profiles screen, which returns as the
    // destination's screen.
    auto* spools = new SpoolTab(services_);
    auto* profiles = new ProfilesScreen(services_, spools);
    // The first load ran while the screen was built; later loads arrive through the signal.
    const std::vector<MaterialEntity>& loaded = profiles->controller().materials();
    // Copies the materials loaded so far into the QList the spool tab takes.
    spools->setMaterials(QList<MaterialEntity>(loaded.begin(), loaded.end()));
    connect(profiles, &ProfilesScreen::materialsLoaded, spools, &SpoolTab::setMaterials);
    connect(spools, &SpoolTab::profilesReloadRequested, profiles, &ProfilesScreen::reload);
    return profiles;
  });
  layout_->setScreenFactory(4, [this] {
    // A default-constructed SecureKeyStorage is passed on each build.
    auto* syncCard = new SyncCard(services_.database.database(), services_.clock, SecureKeyStorage(),
                                  services_.syncNotifier, SyncServerAccess::ofProgram());
    return new AccountScreen(services_, services_.account, syncCard);
  });
  layout_->setScreenFactory(5, [this] {
    return new SettingsScreen(services_.database.database(), services_.clock, services_.syncNotifier,
                              services_.slicerWatcher, services_.updates);
  });
  layout_->setScreenFactory(2, [this] {
    HistoryScreen::Options options;
    // "+ Yeni Müşteri" in the add-to-order dialog: the orders screen's customer form.
    options.createCustomer = [this](QWidget* parent) -> std::optional<CustomerEntity> {
      // std::nullopt opens the form for a new customer. Cancelling returns nothing, and no
      // customer is created.
      CustomerFormDialog form(std::nullopt, parent);
      if (form.exec() != QDialog::Accepted) return std::nullopt;
      const CustomerFormValues values = form.values();
      // A CustomerService is created for each call, on the shared database and clock.
      return CustomerService(services_.database.database(), services_.clock)
          .createCustomer({.name = values.name,
                           .phone = values.phone,
                           .email = values.email,
                           .address = values.address,
                           .notes = values.notes});
    };
    return new HistoryScreen(services_.database.database(), services_.clock, services_.syncNotifier,
                             std::move(options));
  });
  // Each rebuild of the orders screen gets a new ReportsTab.
  layout_->setScreenFactory(3, [this] { return new OrdersScreen(services_, new ReportsTab(services_)); });
  layout_->setUpdateBanner(new UpdateBannerHost(services_.updates, services_.updateManager));
  auto* slicerBanner = new SlicerWatchBanner(services_.slicerWatcher, services_.sharedFiles);
  // The slicer banner's request selects the calculator through the same path as a click.
  connect(slicerBanner, &SlicerWatchBanner::calculatorRequested, layout_,
          [this] { layout_->setCurrentIndex(0); });
  layout_->setSlicerBanner(slicerBanner);
}

}  // namespace plivan
