/*
 * Declares the customer record, its row conversion, and Changes, the set of optional fields that
 * copyWith may replace.
 */
#pragma once

#include "base/time/local_date_time.h"
#include "data/database/row.h"

#include <QString>

#include <optional>

namespace plivan {

struct CustomerEntity {
  QString id;
  QString name;
  std::optional<QString> phone;
  std::optional<QString> email;
  std::optional<QString> address;
  std::optional<QString> notes;
  QString status = QStringLiteral("active");
  LocalDateTime createdAt;
  LocalDateTime updatedAt = createdAt;
  long long guncellemeZamani = 0;
  long long silindi = 0;
  QString cihazId;

  // Only the exact text archived counts, so any other status, including an empty one, reads as not
  // archived.
  bool isArchived() const { return status == QStringLiteral("archived"); }

  static CustomerEntity fromMap(const Row& row);
  Row toMap() const;

  // An empty member keeps the current value, so a phone or email that is set can be replaced but
  // not cleared back to empty through copyWith.
  struct Changes {
    std::optional<QString> name{};
    std::optional<QString> phone{};
    std::optional<QString> email{};
    std::optional<QString> address{};
    std::optional<QString> notes{};
    std::optional<QString> status{};
    std::optional<LocalDateTime> updatedAt{};
  };
  CustomerEntity copyWith(const Changes& changes) const;
};

}  // namespace plivan
