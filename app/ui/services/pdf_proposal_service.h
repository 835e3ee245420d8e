#pragma once

#include "core/order/order_with_items.h"
#include "data/models/app_settings_entity.h"
#include "data/models/print_job_entity.h"
#include "data/repositories/app_settings_repository.h"

#include <QByteArray>
#include <QString>

namespace plivan {

// Lays out the one-page A4 price proposals a workshop hands to its customer: one for a priced
// job, one for an order with its items.
class PdfProposalService {
 public:
  static inline const QString kFontFolder = QStringLiteral(":/assets/plivan/fontlar");

  // The font folder is a seam for tests; the program uses the embedded assets.
  explicit PdfProposalService(QString fontFolder = kFontFolder);

  QByteArray generateProposalPdf(const PrintJobEntity& job, const AppSettingsEntity& settings) const;
  QByteArray generateOrderProposalPdf(const OrderWithItems& order, const AppSettingsEntity& settings) const;
  // Reads the settings record from `stored` when the document is built.
  QByteArray generateOrderProposalPdf(const OrderWithItems& order, AppSettingsRepository stored) const;

  // "Teklif_<job name>.pdf" with blanks as "_"; characters that would leave the chosen folder or
  // that no file system takes become "_" as well.
  static QString jobFileName(const PrintJobEntity& job);
  static QString orderFileName(const OrderWithItems& order);
  // Business name, "Tel: " phone and e-mail that are set, joined with "   •   ".
  static QString contactLine(const AppSettingsEntity& settings);

 private:
  QString fontFolder_;
};

}  // namespace plivan
