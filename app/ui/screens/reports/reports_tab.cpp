/*
 * Builds the reports tab and keeps its widgets in step with a ReportsController. Every changed
 * signal runs refresh, which reads the controller's filters, range, loading flag, error and
 * report, and shows at most one of the loading, error or report sections. showReport then fills
 * the four summary cards and the trend, status, customer and stock cards. Writes to the report's
 * tables and sync updates trigger a quiet reload; while the tab is hidden they only mark it stale
 * until the next show. relayout reflows cards and charts to the width on each resize, and the
 * read-only accessors return what the widgets currently hold.
 */
#include "ui/screens/reports/reports_tab.h"

#include "core/app_services.h"
#include "data/database/database_change_notifier.h"
#include "ui/screens/reports/date_range_dialog.h"
#include "ui/screens/reports/report_lists.h"
#include "ui/screens/reports/status_distribution.h"
#include "ui/screens/reports/trend_chart.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_card.h"
#include "ui/widgets/plivan_icon.h"
#include "ui/widgets/plivan_switch.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace plivan {
namespace {

// periodChip indexes chips_ by the enum's numeric value, so this list must follow the enum's order
// starting at zero.
constexpr ReportPeriod kPeriods[] = {ReportPeriod::thisMonth, ReportPeriod::lastMonth, ReportPeriod::thisYear,
                                     ReportPeriod::custom};

const QString kChipStyle = QStringLiteral(
    "QPushButton{border:1px solid "
    "#E3E7EC;border-radius:15px;min-height:18px;background:#FFFFFF;color:#1F2933;"
    "padding:6px 14px;font-weight:600;}"
    "QPushButton:checked{background:#0F766E;border-color:#0F766E;color:#FFFFFF;}"
    "QPushButton:focus{border:2px solid #115E59;}");

QLabel* mutedLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setProperty("role", QStringLiteral("subtitle"));
  return label;
}

}  // namespace

// True when any changed table is one the report reads. An empty list gives false, and other tables
// cause no recompute.
bool ReportsTab::touchesReport(const QStringList& tables) {
  static const QStringList kTables{QStringLiteral("orders"), QStringLiteral("customers"),
                                   QStringLiteral("spools"), QStringLiteral("stock_movements"),
                                   QStringLiteral("materials")};
  for (const QString& table : tables) {
    if (kTables.contains(table)) return true;
  }
  return false;
}

ReportsTab::ReportsTab(AppServices& services, QWidget* parent)
    : ReportsTab(services.database.database(), services.clock, services.syncNotifier, parent) {}

ReportsTab::ReportsTab(SqliteDatabase& database, const Clock& clock, SyncUpdateNotifier& syncNotifier,
                       QWidget* parent)
    : QWidget(parent), controller_(database, clock) {
  setAccessibleName(QStringLiteral("Raporlar"));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);

  auto* content = new QWidget();
  content->setObjectName(QStringLiteral("reportsContent"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(16);
  column->addWidget(buildFilterBar());

  loading_ = new QWidget();
  auto* loadingColumn = new QVBoxLayout(loading_);
  progress_ = new QProgressBar();
  // A 0..0 range turns the bar into an indeterminate busy indicator.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setMaximumWidth(320);
  progress_->setAccessibleName(QStringLiteral("Rapor hazırlanıyor"));
  loadingColumn->addStretch();
  loadingColumn->addWidget(progress_, 0, Qt::AlignHCenter);
  loadingColumn->addStretch();
  loading_->setMinimumHeight(160);
  column->addWidget(loading_);
  column->addWidget(buildError());
  column->addWidget(buildReport());
  column->addStretch();
  scroll->setWidget(content);

  // Connected before the first reload so the loading state it emits reaches refresh. For a
  // non-file database the report is computed and shown inside this constructor.
  connect(&controller_, &ReportsController::changed, this, &ReportsTab::refresh);
  connect(&database.changes(), &DatabaseChangeNotifier::tablesChanged, this,
          [this](const QStringList& tables) {
            if (touchesReport(tables)) dataChanged();
          });
  // Every sync update counts as a data change; there is no table filter here.
  syncNotifier.addListener(this, [this] { dataChanged(); });
  // Sets the chips, switch and range label from the controller's defaults. With no report and no
  // error yet, all three sections start hidden.
  refresh();
  controller_.reload();
}

QWidget* ReportsTab::buildFilterBar() {
  auto* bar = new QWidget();
  auto* rows = new QVBoxLayout(bar);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(10);

  auto* first = new QHBoxLayout();
  first->setSpacing(8);
  for (ReportPeriod period : kPeriods) {
    auto* chip = new QPushButton(reportPeriodLabel(period));
    chip->setCheckable(true);
    chip->setStyleSheet(kChipStyle);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setAccessibleName(reportPeriodLabel(period));
    connect(chip, &QPushButton::clicked, this, [this, period] {
      // The custom chip only opens the picker; the period changes only if the dialog is accepted.
      if (period == ReportPeriod::custom) {
        openRangePicker();
      } else {
        controller_.selectPeriod(period);
      }
      refresh();  // a click toggles the chip itself; the selection follows the filters only
    });
    chips_.push_back(chip);
    first->addWidget(chip);
  }
  first->addStretch();
  first->addWidget(new PlivanIcon(QStringLiteral("takvim"), 18, AppTheme::textMuted()));
  range_ = new QLabel();
  range_->setObjectName(QStringLiteral("reportRange"));
  range_->setStyleSheet(QStringLiteral("font-weight:600;"));
  first->addWidget(range_);
  rows->addLayout(first);

  auto* second = new QHBoxLayout();
  second->setSpacing(12);
  // The switch starts at the controller's value, and each change reloads with the new archive
  // filter.
  archived_ = new PlivanSwitch(QStringLiteral("Arşivliler:"), {}, controller_.includeArchived());
  archived_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  connect(archived_, &PlivanSwitch::changed, this, [this](bool on) { controller_.setIncludeArchived(on); });
  second->addWidget(archived_);
  second->addStretch();
  ordersCsv_ = new PlivanButton(QStringLiteral("Siparişler CSV"), PlivanButtonType::secondary,
                                QStringLiteral("disa-aktar"));
  // true selects the orders export, false the customers export.
  ordersCsv_->setAction([this] { exportCsv(true); });
  customersCsv_ = new PlivanButton(QStringLiteral("Müşteriler CSV"), PlivanButtonType::secondary,
                                   QStringLiteral("disa-aktar"));
  customersCsv_->setAction([this] { exportCsv(false); });
  second->addWidget(ordersCsv_);
  second->addWidget(customersCsv_);
  rows->addLayout(second);
  return bar;
}

// Keeps handles to the title, value, detail and accent strip in a CardView, so showReport can
// update each card without searching its children.
ReportsTab::CardView ReportsTab::makeCard() {
  auto* card = new PlivanCard();
  card->setPadding(16);
  auto* row = new QHBoxLayout();
  row->setSpacing(12);
  auto* accent = new QWidget();
  accent->setFixedWidth(4);
  accent->setAutoFillBackground(true);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(4);
  auto* title = mutedLabel({});
  auto* value = new QLabel();
  value->setFont(AppTheme::titleFont(22));
  auto* detail = mutedLabel({});
  texts->addWidget(title);
  texts->addWidget(value);
  texts->addWidget(detail);
  texts->addStretch();
  row->addWidget(accent);
  row->addLayout(texts, 1);
  card->contentLayout()->addLayout(row);
  card->setFocusPolicy(Qt::NoFocus);
  return {card, title, value, detail, accent};
}

QWidget* ReportsTab::buildReport() {
  report_ = new QWidget();
  auto* column = new QVBoxLayout(report_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);

  auto* note = new QHBoxLayout();
  note->setSpacing(8);
  note->addWidget(new PlivanIcon(QStringLiteral("bilgi"), 18, AppTheme::primary()), 0, Qt::AlignTop);
  auto* noteText = mutedLabel(QStringLiteral(
      "Ciro müşteriye yansıtılan brüt (KDV dahil) satış tutarıdır. Net kâr; maliyetler, KDV ve diğer "
      "kesintiler düşüldükten sonra kalan net kazançtır (Hesapla ekranıyla uyumludur)."));
  note->addWidget(noteText, 1);
  column->addLayout(note);

  cardGrid_ = new QGridLayout();
  cardGrid_->setSpacing(12);
  // Four views to match the four summary cards. They enter cardGrid_ in relayout, not here.
  for (int i = 0; i < 4; ++i) cards_.push_back(makeCard());
  column->addLayout(cardGrid_);

  trendCard_ = new PlivanCard(QStringLiteral("Aylık Ciro ve Net Kâr Trendi"), QStringLiteral("hesapla"));
  trend_ = new TrendChart();
  trendEmpty_ =
      mutedLabel(QStringLiteral("Bu dönemde tamamlanmış (teslim edilmiş) sipariş verisi bulunmuyor."));
  trendCard_->addContent(trend_);
  trendCard_->addContent(trendEmpty_);

  statusCard_ = new PlivanCard(QStringLiteral("Sipariş Durum Dağılımı"), QStringLiteral("profiller"));
  status_ = new StatusDistribution();
  statusCard_->addContent(status_);

  customersCard_ = new PlivanCard(QStringLiteral("En Çok Sipariş Veren Müşteriler"), QStringLiteral("hesap"));
  customers_ = new TopCustomersList();
  customersCard_->addContent(customers_);

  consumptionCard_ = new PlivanCard(QStringLiteral("Malzeme Tüketimi (Stok)"), QStringLiteral("filament"));
  lowStock_ = new QLabel();
  lowStock_->setObjectName(QStringLiteral("lowStockBadge"));
  lowStock_->setStyleSheet(QStringLiteral(
      "background:#FEF3C7;color:#B45309;border-radius:10px;padding:2px 10px;font-weight:600;"));
  consumptionCard_->setTrailing(lowStock_);
  consumption_ = new ConsumptionList();
  consumptionCard_->addContent(consumption_);

  chartGrid_ = new QGridLayout();
  chartGrid_->setSpacing(12);
  column->addLayout(chartGrid_);
  // Places the cards and charts in their grids now, using the tab's width or the wide layout when
  // it has none. chartGrid_ being empty forces relayout to place the charts even if sideBySide_
  // already matches.
  relayout(width() > 0 ? width() : kWideWidth);
  return report_;
}

QWidget* ReportsTab::buildError() {
  error_ = new PlivanCard();
  // error_ is held as a plain widget; the cast reaches the card's content layout.
  auto* card = static_cast<PlivanCard*>(error_);
  auto* row = new QHBoxLayout();
  row->addWidget(new PlivanIcon(QStringLiteral("uyari"), 22, AppTheme::error()), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  auto* title = new QLabel(QStringLiteral("Rapor yüklenemedi"));
  title->setProperty("role", QStringLiteral("title"));
  errorMessage_ = new QLabel();
  errorMessage_->setObjectName(QStringLiteral("reportError"));
  errorMessage_->setWordWrap(true);
  // Selectable so the failure text can be copied.
  errorMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  texts->addWidget(title);
  texts->addWidget(errorMessage_);
  row->addLayout(texts, 1);
  card->contentLayout()->addLayout(row);
  retry_ =
      new PlivanButton(QStringLiteral("Tekrar Dene"), PlivanButtonType::primary, QStringLiteral("yenile"));
  // A non-quiet reload: the loading state replaces the error card while it runs.
  retry_->setAction([this] { controller_.reload(); });
  card->contentLayout()->addWidget(retry_, 0, Qt::AlignLeft);
  return error_;
}

QPushButton* ReportsTab::periodChip(ReportPeriod period) const {
  // Relies on chips_ holding one chip per kPeriods entry, in the enum's order.
  return chips_[static_cast<size_t>(period)];
}

void ReportsTab::openRangePicker() {
  // At most one picker at a time; a click while one is open does nothing.
  if (rangeDialog_) return;
  rangeDialog_ =
      new DateRangeDialog(controller_.pickerStart(), controller_.pickerEnd(),
                          ReportsController::firstPickableDay(), ReportsController::lastPickableDay(), this);
  // The dialog deletes itself on close, but finished still runs first. Start and end are read
  // there, and the pointer is cleared so the next click can open a new picker.
  rangeDialog_->setAttribute(Qt::WA_DeleteOnClose);
  connect(rangeDialog_, &QDialog::finished, this, [this](int result) {
    const QDate start = rangeDialog_->start();
    const QDate end = rangeDialog_->end();
    rangeDialog_ = nullptr;
    // A rejected dialog leaves the filters as they were; refresh then resets the chips from the
    // controller.
    if (result == QDialog::Accepted) controller_.setCustomRange(start, end);
    refresh();
  });
  // open() shows the dialog window-modal and returns at once; the result arrives through finished.
  rangeDialog_->open();
}

void ReportsTab::exportCsv(bool orders) {
  const auto outcome = orders ? controller_.exportOrdersCsv() : controller_.exportCustomersCsv();
  // written shows a success message, failed an error, and neither (nothing to export) a warning.
  if (outcome.written) {
    BottomMessage::showSuccess(this, outcome.message);
  } else if (outcome.failed) {
    BottomMessage::showError(this, outcome.message);
  } else {
    BottomMessage::showWarning(this, outcome.message);
  }
}

void ReportsTab::dataChanged() {
  // A hidden tab only remembers; it recomputes when it is shown again.
  if (!isVisible()) {
    stale_ = true;
    return;
  }
  // Quiet, so the shown report stays until the recomputed one replaces it.
  controller_.reload(true);
}

void ReportsTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // One quiet reload covers every change that arrived while the tab was hidden.
  if (stale_) {
    stale_ = false;
    controller_.reload(true);
  }
}

void ReportsTab::refresh() {
  // Chips are checked from the controller alone, undoing any toggle a click made.
  for (ReportPeriod period : kPeriods) periodChip(period)->setChecked(period == controller_.period());
  archived_->setValue(controller_.includeArchived());
  const ReportDateRange range = controller_.shownRange();
  // While loading, this shows the range the filters resolve to; once a report has loaded, it shows
  // that report's own range.
  range_->setText(report_text::day(range.start) + QStringLiteral(" - ") + report_text::day(range.end));
  range_->setAccessibleName(QStringLiteral("Rapor aralığı: ") + range_->text());

  const bool loading = controller_.isLoading();
  // An error counts only when not loading, so a retry hides the error card at once. Ready also
  // needs a report, so before the first result none of the three sections shows.
  const bool failed = !loading && !controller_.error().isEmpty();
  const bool ready = !loading && !failed && controller_.report().has_value();
  loading_->setVisible(loading);
  error_->setVisible(failed);
  // Set even when hidden; after a successful load the text is empty.
  errorMessage_->setText(controller_.error());
  report_->setVisible(ready);
  if (ready) showReport(*controller_.report());
}

void ReportsTab::showReport(const OrderReportData& report) {
  const auto texts = report_text::summaryCards(report);
  // cards_ and the summary texts both hold four entries, matched by position.
  for (size_t i = 0; i < cards_.size(); ++i) {
    const CardView& view = cards_[i];
    view.title->setText(texts[i].title);
    view.value->setText(texts[i].value);
    // The program's style sheet colours labels, so the accent goes in one too, applied only when it
    // changes (applying style sheets is the costly part of showing a report).
    const QString accent = texts[i].accent.name();
    // Compared with the accent stored on the label, so an unchanged colour skips the style sheet.
    if (view.value->property("accent").toString() != accent) {
      view.value->setProperty("accent", accent);
      view.value->setStyleSheet(QStringLiteral("color:%1;").arg(accent));
    }
    view.detail->setText(texts[i].detail);
    // The accent strip's style sheet is applied on every report.
    view.accent->setStyleSheet(
        QStringLiteral("background:%1;border-radius:2px;").arg(texts[i].accent.name()));
    view.card->setAccessibleName(texts[i].title);
    view.card->setAccessibleDescription(texts[i].value + QStringLiteral(", ") + texts[i].detail);
  }
  trend_->setTrends(report.monthlyTrends);
  // Shows either the chart or the empty-period message, never both.
  trend_->setVisible(trend_->hasData());
  trendEmpty_->setVisible(!trend_->hasData());
  status_->setReport(report);
  statusCard_->setSubtitle(status_->headline());
  customers_->setCustomers(report.topCustomers);
  customersCard_->setSubtitle(QStringLiteral("%1 müşteri").arg(report.topCustomers.size()));
  consumption_->setConsumption(report.materialConsumption);
  const auto low = report.lowStockSpools.size();
  // The badge has no text and is hidden when no spool is low.
  lowStock_->setText(low > 0 ? QStringLiteral("%1 Düşük Stok").arg(low) : QString());
  lowStock_->setVisible(low > 0);
}

std::vector<QStringList> ReportsTab::cardTexts() const {
  std::vector<QStringList> texts;
  for (const CardView& view : cards_)
    texts.push_back({view.title->text(), view.value->text(), view.detail->text()});
  return texts;
}

QString ReportsTab::rangeText() const {
  return range_->text();
}

QString ReportsTab::trendEmptyText() const {
  // isHidden reflects the label's own hidden flag, so these accessors answer even while the tab is
  // off screen, when isVisible would be false.
  return trendEmpty_->isHidden() ? QString() : trendEmpty_->text();
}

QString ReportsTab::statusHeadline() const {
  return statusCard_->subtitle();
}

QString ReportsTab::customersHeadline() const {
  return customersCard_->subtitle();
}

QString ReportsTab::lowStockBadge() const {
  return lowStock_->isHidden() ? QString() : lowStock_->text();
}

bool ReportsTab::isShowingLoading() const {
  return !loading_->isHidden();
}

bool ReportsTab::isShowingError() const {
  return !error_->isHidden();
}

bool ReportsTab::isShowingReport() const {
  return !report_->isHidden();
}

QString ReportsTab::errorText() const {
  return errorMessage_->text();
}

void ReportsTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout(event->size().width());
}

void ReportsTab::relayout(int width) {
  // For example, a width of at least kMediumWidth but below kWideWidth gives two columns, placing
  // the cards at (0,0), (0,1), (1,0) and (1,1).
  const int columns = width >= kWideWidth ? 4 : width >= kMediumWidth ? 2 : 1;
  const bool sideBySide = width >= kWideWidth;
  // The card grid is rebuilt only when the column count changes, so most resizes cost nothing.
  if (columns != cardColumns_) {
    cardColumns_ = columns;
    // Removed first so each card holds a single place in the grid.
    for (const CardView& view : cards_) cardGrid_->removeWidget(view.card);
    for (int i = 0; i < static_cast<int>(cards_.size()); ++i) {
      cardGrid_->addWidget(cards_[static_cast<size_t>(i)].card, i / columns, i % columns);
    }
    // Columns beyond the count lose their stretch, so a narrower layout keeps no empty stretching
    // column left from a wider one.
    for (int c = 0; c < 4; ++c) cardGrid_->setColumnStretch(c, c < columns ? 1 : 0);
  }
  // Charts are laid out two by two when wide, otherwise as four rows in column 0. AlignTop keeps a
  // shorter card from stretching to its row's height.
  if (sideBySide != sideBySide_ || chartGrid_->count() == 0) {
    sideBySide_ = sideBySide;
    PlivanCard* const order[] = {trendCard_, statusCard_, customersCard_, consumptionCard_};
    for (PlivanCard* card : order) chartGrid_->removeWidget(card);
    for (int i = 0; i < 4; ++i) {
      PlivanCard* card = order[i];
      if (sideBySide) {
        chartGrid_->addWidget(card, i / 2, i % 2, Qt::AlignTop);
      } else {
        chartGrid_->addWidget(card, i, 0, Qt::AlignTop);
      }
    }
    chartGrid_->setColumnStretch(0, 1);
    // In the single-column layout the unused second column gets no stretch.
    chartGrid_->setColumnStretch(1, sideBySide ? 1 : 0);
  }
}

}  // namespace plivan
