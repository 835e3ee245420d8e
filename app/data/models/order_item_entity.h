#pragma once

#include "base/time/local_date_time.h"
#include "data/database/row.h"

#include <QString>

#include <optional>

namespace plivan {

// One line of an order. Totals default to quantity × unit value.
struct OrderItemEntity {
  QString id;
  QString orderId;
  std::optional<QString> printJobId;
  QString description;
  long long quantity = 1;
  double unitPrice = 0.0;
  double totalPrice = 0.0;
  double unitCost = 0.0;
  double totalCost = 0.0;
  std::optional<QString> notes;
  LocalDateTime createdAt;
  LocalDateTime updatedAt = createdAt;
  long long guncellemeZamani = 0;
  long long silindi = 0;
  QString cihazId;

  // An item made in code at `time` (its creation and change time): totals are quantity × unit
  // values unless given.
  static OrderItemEntity make(const LocalDateTime& time, QString id, QString orderId, QString description,
                              long long quantity, double unitPrice, double unitCost = 0.0,
                              std::optional<double> totalPrice = std::nullopt,
                              std::optional<double> totalCost = std::nullopt);

  static OrderItemEntity fromMap(const Row& row);
  Row toMap() const;

  struct Changes {
    std::optional<QString> id{};
    std::optional<QString> orderId{};
    std::optional<QString> description{};
    std::optional<long long> quantity{};
    std::optional<double> unitPrice{};
    std::optional<double> unitCost{};
    std::optional<double> totalPrice{};
    std::optional<double> totalCost{};
    std::optional<QString> notes{};
  };
  // Totals not given are recomputed from the (new or kept) quantity and unit values.
  OrderItemEntity copyWith(const Changes& changes) const;
};

}  // namespace plivan
