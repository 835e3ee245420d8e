#pragma once

#include "core/catalog/printer_build_volume.h"

#include <QString>

#include <optional>

namespace plivan {

// Who stands behind a catalog printer's power figures.
enum class PowerSource {
  maker,            // "uretici": the maker's own document (a nameplate, a data sheet)
  thirdParty,       // "ucuncu_taraf": community documentation, a reseller, an owner's write-up
  userMeasurement,  // "kullanici_olcumu": one user's reported measurement
  unverified,       // "dogrulanamadi", or a kind this program does not know
};

// One printer model of the shipped catalog.
struct PrinterCatalogItem {
  QString id;
  QString marka;
  QString model;
  std::optional<QString> seri;
  QString tip;
  PrinterBuildVolume yapiHacmi;
  double varsayilanNozulMm = 0.4;
  std::optional<double> maksimumGucW;
  // "nominal" for the printer's own rating, anything else for its power supply's.
  QString gucTuru = QStringLiteral("bilinmiyor");
  // The kind of source of the power figures, as written in the file; see powerSource().
  QString dogrulama = QStringLiteral("dogrulanamadi");
  std::optional<double> onerilenOrtalamaGucW;
  // Where the maximum and the average power were taken from; kaynakAdresi is the build volume's.
  std::optional<QString> gucKaynakAdresi;
  std::optional<QString> ortalamaGucKaynakAdresi;
  QString kaynakAdresi;
  QString kaynakTarihi;

  PowerSource powerSource() const {
    if (dogrulama == QLatin1String("uretici")) return PowerSource::maker;
    if (dogrulama == QLatin1String("ucuncu_taraf")) return PowerSource::thirdParty;
    if (dogrulama == QLatin1String("kullanici_olcumu")) return PowerSource::userMeasurement;
    return PowerSource::unverified;
  }
  // Any source outside the maker of the printer, which is what "ucuncu_taraf" has always meant.
  bool isFromOutsideMaker() const {
    return powerSource() == PowerSource::thirdParty || powerSource() == PowerSource::userMeasurement;
  }

  QString tamAd() const { return marka + QLatin1Char(' ') + model; }
  // "Bambu Lab P1S (bambu-lab-p1s)"
  QString toString() const { return tamAd() + QStringLiteral(" (") + id + QLatin1Char(')'); }
  // The same catalog entry: equal ids.
  bool operator==(const PrinterCatalogItem& other) const { return id == other.id; }
};

}  // namespace plivan
