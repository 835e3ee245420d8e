#pragma once

#include "core/catalog/printer_catalog_data.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace plivan {

// The read-only printer catalog shipped with the program (embedded as the resource
// :/katalog/yazicilar.json), loaded once and searched by the printer form.
class PrinterCatalogService {
 public:
  static inline const QString kShippedCatalog = QStringLiteral(":/katalog/yazicilar.json");

  // The program's catalog, once start-up has built it.
  static PrinterCatalogService& instance();
  // A service over a catalog file; the program's reads the embedded kShippedCatalog.
  explicit PrinterCatalogService(QString sourcePath);

  // Loads on the first call and caches; a caller that arrives while a load runs waits for it and
  // gets the same data. A failed load leaves nothing cached and passes the error on.
  QCoro::Task<PrinterCatalogData> load();
  // Validates, caches and returns the catalog; fails with a FormatError.
  PrinterCatalogData loadFromJsonString(const QString& text);

  // Distinct brands as written, sorted by their lower-case form; empty before loading.
  QStringList getMarkalar() const;
  // Items whose brand matches case-insensitively (Turkish I rules), in file order.
  std::vector<PrinterCatalogItem> getYazicilarByMarka(const QString& marka) const;
  // Items whose brand, model, series and full name contain every word of the query.
  std::vector<PrinterCatalogItem> ara(const QString& query) const;

  // Turkish lower-casing: İ → i, I → ı, then the usual lower case.
  static QString normalize(const QString& text);

  // How often the catalog file has been read (a cached or shared load reads nothing).
  int fileReads() const { return fileReads_; }

 private:
  QString sourcePath_;
  std::optional<PrinterCatalogData> cache_;
  bool loading_ = false;
  int fileReads_ = 0;
};

}  // namespace plivan
