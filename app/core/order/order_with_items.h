/*
 * Groups one order with its items, kept oldest first, and its customer when there is one.
 */
#pragma once

#include "data/models/customer_entity.h"
#include "data/models/order_entity.h"
#include "data/models/order_item_entity.h"

#include <optional>
#include <vector>

namespace plivan {

struct OrderWithItems {
  OrderEntity order;
  std::vector<OrderItemEntity> items;  // oldest first
  std::optional<CustomerEntity> customer;
};

}  // namespace plivan
