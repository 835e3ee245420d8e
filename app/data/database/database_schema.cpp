/*
 * Holds the twelve table definitions as column text and builds each CREATE TABLE IF NOT EXISTS
 * statement from them. The shared sync columns are appended to synced tables, and any foreign-key
 * clauses follow those. The statements are built once into a name-keyed map on the first lookup.
 * tableNames follows the kTables order, which creates every referenced table before the tables
 * that point at it. syncedTableNames is a separate hand-written list, and indexStatements holds
 * the lookup indexes that run at every open.
 */
#include "data/database/database_schema.h"

#include "base/errors.h"

#include <QHash>

namespace plivan {

namespace {

// The three sync columns end every synced table, before any foreign-key clause.
constexpr const char* kSyncColumns =
    "  guncelleme_zamani INTEGER NOT NULL DEFAULT 0,\n"
    "  silindi INTEGER NOT NULL DEFAULT 0,\n"
    "  cihaz_id TEXT NOT NULL DEFAULT ''";

// One table's definition in pieces. For a synced table, `columns` must end with a comma and a line
// break so the sync columns follow directly. For an unsynced table it ends on its last column with
// no comma, as sync_metadata does.
struct TableSql {
  const char* name;
  const char* columns;
  const char* foreignKeys;  // empty when none
  // Only synced tables get kSyncColumns appended; sync_metadata is the one entry with false.
  bool synced;
};

// Order matters: tableNames and create() follow it, and each table named in a FOREIGN KEY
// (printers, materials, spools, print_jobs, customers, orders) comes before the tables that
// reference it. app_settings already holds the business_* columns and print_jobs the source_*
// columns that upgrade adds to older files, so a new file needs no upgrade step. As declared,
// deleting a material cascades to its spools and their movements, while deleting a print job only
// clears print_job_id in movements and order items.
const TableSql kTables[] = {
    {"printers",
     "  id TEXT PRIMARY KEY,\n  name TEXT NOT NULL,\n  brand_model TEXT,\n  power_watts REAL NOT NULL,\n"
     "  purchase_price REAL NOT NULL,\n  lifespan_hours REAL NOT NULL,\n  hourly_depreciation REAL,\n"
     "  annual_maintenance_cost REAL,\n  annual_working_hours REAL,\n  nozzle_diameter REAL DEFAULT 0.4,\n"
     "  notes TEXT,\n  created_at TEXT NOT NULL,\n  updated_at TEXT NOT NULL,\n",
     "", true},
    {"materials",
     "  id TEXT PRIMARY KEY,\n  name TEXT NOT NULL,\n  brand TEXT,\n  type TEXT NOT NULL DEFAULT 'PLA',\n"
     "  color TEXT DEFAULT 'Varsayılan',\n  density REAL DEFAULT 1.24,\n"
     "  spool_weight_grams REAL DEFAULT 1000.0,\n  spool_empty_weight_grams REAL,\n"
     "  spool_price REAL NOT NULL,\n  created_at TEXT NOT NULL,\n  updated_at TEXT NOT NULL,\n",
     "", true},
    {"hardware_presets",
     "  id TEXT PRIMARY KEY,\n  name TEXT NOT NULL,\n  unit_price REAL NOT NULL,\n"
     "  category TEXT DEFAULT 'Genel',\n  notes TEXT,\n  created_at TEXT NOT NULL,\n"
     "  updated_at TEXT NOT NULL,\n",
     "", true},
    {"consumables",
     "  id TEXT PRIMARY KEY,\n  name TEXT NOT NULL,\n  price REAL NOT NULL,\n  lifespan_hours REAL NOT "
     "NULL,\n"
     "  printer_id TEXT,\n  used_hours REAL DEFAULT 0.0,\n  warning_threshold_hours REAL,\n"
     "  created_at TEXT NOT NULL,\n  updated_at TEXT NOT NULL,\n",
     "  FOREIGN KEY (printer_id) REFERENCES printers (id) ON DELETE SET NULL", true},
    {"app_settings",
     "  id TEXT PRIMARY KEY,\n  profile_name TEXT NOT NULL,\n  electricity_kwh_price REAL NOT NULL,\n"
     "  electricity_note TEXT,\n  default_labor_hourly_rate REAL NOT NULL,\n"
     "  default_machine_supervision_rate REAL NOT NULL,\n  is_vat_enabled INTEGER NOT NULL,\n"
     "  vat_rate REAL NOT NULL,\n  is_marketplace_enabled INTEGER NOT NULL,\n  commission_rate REAL NOT "
     "NULL,\n"
     "  fixed_fee REAL NOT NULL,\n  commission_base TEXT NOT NULL,\n  commission_vat_is_cost INTEGER NOT "
     "NULL,\n"
     "  commission_vat_rate REAL NOT NULL,\n  monthly_fixed_expenses REAL,\n  monthly_print_hours REAL,\n"
     "  business_name TEXT,\n  business_phone TEXT,\n  business_email TEXT,\n  updated_at TEXT NOT NULL,\n",
     "", true},
    {"print_jobs",
     "  id TEXT PRIMARY KEY,\n  job_name TEXT NOT NULL,\n  customer_name TEXT,\n  printer_id TEXT,\n"
     "  printer_name TEXT NOT NULL,\n  print_time_hours REAL NOT NULL,\n  manual_labor_hours REAL NOT NULL,\n"
     "  total_filament_grams REAL NOT NULL,\n  failure_rate REAL NOT NULL,\n"
     "  status TEXT NOT NULL DEFAULT 'completed',\n  notes TEXT,\n  created_at TEXT NOT NULL,\n"
     "  input_snapshot_json TEXT NOT NULL,\n  result_snapshot_json TEXT NOT NULL,\n  subtotal REAL NOT "
     "NULL,\n"
     "  risk_cost REAL NOT NULL,\n  selling_price_net REAL NOT NULL,\n  selling_price_gross REAL NOT NULL,\n"
     "  net_profit REAL NOT NULL,\n  profit_margin_percent REAL NOT NULL,\n  markup_percent REAL NOT NULL,\n"
     "  source_file_name TEXT,\n  source_type TEXT,\n",
     "", true},
    {"sync_metadata", "  anahtar TEXT PRIMARY KEY,\n  deger TEXT NOT NULL", "", false},
    {"spools",
     "  id TEXT PRIMARY KEY,\n  material_id TEXT NOT NULL,\n  name TEXT,\n"
     "  initial_weight_grams REAL NOT NULL DEFAULT 1000.0,\n  spool_empty_weight_grams REAL,\n"
     "  purchase_date TEXT,\n  purchase_price REAL,\n  status TEXT NOT NULL DEFAULT 'active',\n"
     "  low_stock_threshold_grams REAL NOT NULL DEFAULT 100.0,\n  notes TEXT,\n  created_at TEXT NOT NULL,\n"
     "  updated_at TEXT NOT NULL,\n",
     "  FOREIGN KEY (material_id) REFERENCES materials (id) ON DELETE CASCADE", true},
    {"stock_movements",
     "  id TEXT PRIMARY KEY,\n  spool_id TEXT NOT NULL,\n  type TEXT NOT NULL,\n  grams REAL NOT NULL,\n"
     "  print_job_id TEXT,\n  notes TEXT,\n  created_at TEXT NOT NULL,\n  updated_at TEXT NOT NULL,\n",
     "  FOREIGN KEY (spool_id) REFERENCES spools (id) ON DELETE CASCADE,\n"
     "  FOREIGN KEY (print_job_id) REFERENCES print_jobs (id) ON DELETE SET NULL",
     true},
    {"customers",
     "  id TEXT PRIMARY KEY,\n  name TEXT NOT NULL,\n  phone TEXT,\n  email TEXT,\n  address TEXT,\n"
     "  notes TEXT,\n  status TEXT NOT NULL DEFAULT 'active',\n  created_at TEXT NOT NULL,\n"
     "  updated_at TEXT NOT NULL,\n",
     "", true},
    {"orders",
     "  id TEXT PRIMARY KEY,\n  order_number TEXT NOT NULL,\n  customer_id TEXT,\n  customer_name TEXT,\n"
     "  title TEXT NOT NULL,\n  status TEXT NOT NULL DEFAULT 'quote',\n"
     "  payment_status TEXT NOT NULL DEFAULT 'unpaid',\n  total_price REAL NOT NULL DEFAULT 0.0,\n"
     "  total_cost REAL NOT NULL DEFAULT 0.0,\n  paid_amount REAL NOT NULL DEFAULT 0.0,\n"
     "  order_date TEXT NOT NULL,\n  delivery_date TEXT,\n  notes TEXT,\n"
     "  is_archived INTEGER NOT NULL DEFAULT 0,\n  created_at TEXT NOT NULL,\n  updated_at TEXT NOT NULL,\n",
     "  FOREIGN KEY (customer_id) REFERENCES customers (id) ON DELETE SET NULL", true},
    {"order_items",
     "  id TEXT PRIMARY KEY,\n  order_id TEXT NOT NULL,\n  print_job_id TEXT,\n  description TEXT NOT NULL,\n"
     "  quantity INTEGER NOT NULL DEFAULT 1,\n  unit_price REAL NOT NULL,\n  total_price REAL NOT NULL,\n"
     "  unit_cost REAL NOT NULL DEFAULT 0.0,\n  total_cost REAL NOT NULL DEFAULT 0.0,\n  notes TEXT,\n"
     "  created_at TEXT NOT NULL,\n  updated_at TEXT NOT NULL,\n",
     "  FOREIGN KEY (order_id) REFERENCES orders (id) ON DELETE CASCADE,\n"
     "  FOREIGN KEY (print_job_id) REFERENCES print_jobs (id) ON DELETE SET NULL",
     true},
};

QString buildStatement(const TableSql& table) {
  // Example for consumables: the header, then its columns ending in updated_at, then
  // guncelleme_zamani, silindi and cihaz_id. After those come a comma, a line break and the
  // printer_id foreign key, and the closing parenthesis sits on its own line.
  QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n").arg(QString::fromUtf8(table.name));
  sql += QString::fromUtf8(table.columns);
  if (table.synced) sql += QString::fromUtf8(kSyncColumns);
  // kSyncColumns ends without a comma, so the separator is added only when a foreign-key clause
  // follows it.
  if (*table.foreignKeys != '\0') sql += QStringLiteral(",\n") + QString::fromUtf8(table.foreignKeys);
  sql += QStringLiteral("\n)");
  return sql;
}

}  // namespace

const QStringList& DatabaseSchema::tableNames() {
  // Built on the first call from kTables, in the same order; later calls return the same list.
  static const QStringList names = [] {
    QStringList list;
    for (const TableSql& table : kTables) list.append(QString::fromUtf8(table.name));
    return list;
  }();
  return names;
}

const QStringList& DatabaseSchema::syncedTableNames() {
  // Written out by hand, not derived from kTables. It holds every synced kTables entry in kTables
  // order, with sync_metadata left out.
  static const QStringList names = {
      QStringLiteral("printers"),    QStringLiteral("materials"),       QStringLiteral("hardware_presets"),
      QStringLiteral("consumables"), QStringLiteral("app_settings"),    QStringLiteral("print_jobs"),
      QStringLiteral("spools"),      QStringLiteral("stock_movements"), QStringLiteral("customers"),
      QStringLiteral("orders"),      QStringLiteral("order_items")};
  return names;
}

QString DatabaseSchema::createStatement(const QString& table) {
  // The map of all twelve statements is built on the first lookup; each later call is only a hash
  // lookup.
  static const QHash<QString, QString> statements = [] {
    QHash<QString, QString> map;
    for (const TableSql& t : kTables) map.insert(QString::fromUtf8(t.name), buildStatement(t));
    return map;
  }();
  // Lookup is by exact, case-sensitive name, so any other spelling such as "Printers" throws
  // ArgumentError.
  const auto it = statements.constFind(table);
  if (it == statements.constEnd()) throw ArgumentError(QStringLiteral("Bilinmeyen tablo: %1").arg(table));
  return *it;
}

// Every statement uses IF NOT EXISTS, so running the list at each open leaves existing indexes as
// they are.
const QStringList& DatabaseSchema::indexStatements() {
  // The ledger index carries every column the remaining-amount and consumption sums read, so
  // those sums never touch the table rows; within a spool it runs oldest first, the order in
  // which the sums add the movements up.
  static const QStringList statements{
      QStringLiteral("CREATE INDEX IF NOT EXISTS plivan_idx_stock_movements_ledger ON stock_movements "
                     "(spool_id, silindi, created_at, type, grams)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS plivan_idx_orders_order_date ON orders (order_date)"),
      // Orders by date with the two columns the orders tab filters on: its counts read nothing else,
      // and its first page checks the filter before reading a row. Period queries keep the narrower
      // date index above (and with it the order of orders dated alike).
      QStringLiteral(
          "CREATE INDEX IF NOT EXISTS plivan_idx_orders_list ON orders (order_date, is_archived, status)"),
      // The history reads its jobs newest first one window at a time.
      QStringLiteral(
          "CREATE INDEX IF NOT EXISTS plivan_idx_print_jobs_created_at ON print_jobs (created_at)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS plivan_idx_order_items_order_id ON order_items (order_id)"),
      // A customer's orders in list order with their totals: the customer cards' figures never read
      // the table.
      QStringLiteral("CREATE INDEX IF NOT EXISTS plivan_idx_orders_customer ON orders "
                     "(customer_id, order_date, created_at, total_price)")};
  return statements;
}

}  // namespace plivan
