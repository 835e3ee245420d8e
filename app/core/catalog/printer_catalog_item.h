#pragma once

#include "core/catalog/printer_build_volume.h"

#include <QString>

#include <optional>

namespace plivan {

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
  // "ucuncu_taraf" when the figures come from outside the maker.
  QString dogrulama = QStringLiteral("dogrulanamadi");
  std::optional<double> onerilenOrtalamaGucW;
  QString kaynakAdresi;
  QString kaynakTarihi;

  QString tamAd() const { return marka + QLatin1Char(' ') + model; }
  // "Bambu Lab P1S (bambu-lab-p1s)"
  QString toString() const { return tamAd() + QStringLiteral(" (") + id + QLatin1Char(')'); }
  // The same catalog entry: equal ids.
  bool operator==(const PrinterCatalogItem& other) const { return id == other.id; }
};

}  // namespace plivan
