#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QImage;
class QWidget;

namespace plivan {

class CalculatorScreen;
struct AppServices;
class PlivanApp;

// Renders the program, offscreen, into PNG files named by what they show: every destination at
// 1280×720 and 700×1000 ("hesapla-1280x720.png"), the calculator after importing a G-code and an
// STL file, the filled calculator at the smaller wide widths 860, 960 and 1024 ("hesapla-860x720.png",
// with its whole scrolling column in "hesapla-860-tum-sutun.png"), the explanation and stock
// dialogs, both banners, page 1 of a job proposal, and for each screen its filled and empty states
// and its dialogs: profiles ("profiller-*"), spools ("makara*"), history ("gecmis-*"), orders and
// reports ("siparis*", "rapor*"), settings with the backup dialogs ("ayarlar-*", "yedek-*"), the
// account card in each mode ("hesap-*") and the sync card with a made-up key ("esitleme-*").
class ScreenshotTour {
 public:
  // The pictures show the program's objects in `services`; the sample folder watch runs on its clock.
  ScreenshotTour(QString directory, AppServices& services);

  // Writes the pictures; returns the file names written. Throws StateError when the folder
  // cannot be made or a picture cannot be written.
  QStringList run(PlivanApp& window);

  static QString slugFor(int index);

 private:
  void destinations(PlivanApp& window);
  void calculatorImports(PlivanApp& window, CalculatorScreen& calculator);
  void calculatorWidths(PlivanApp& window, CalculatorScreen& calculator);
  void dialogs(PlivanApp& window, CalculatorScreen& calculator);
  void banners(PlivanApp& window);
  void proposal(CalculatorScreen& calculator);
  void profileScreens(PlivanApp& window);
  void settingsScreens(PlivanApp& window);
  void syncCard();
  void accountScreens();
  void spoolScreens();
  void historyScreens(PlivanApp& window);
  void ordersScreens();
  void reportsScreens();
  void save(QWidget& widget, const QString& name);
  void saveImage(const QImage& image, const QString& name);
  QString samplePath(const QString& name) const;

  QString directory_;
  AppServices& services_;
  QStringList written_;
};

}  // namespace plivan
