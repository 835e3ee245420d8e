/*
 * The settings page as widgets over a SettingsController. Edits, switch flips and button presses
 * go into the controller. The controller's formChanged, watchChanged, busyChanged and
 * messageRequested signals come back to the refresh methods here, which redraw from the
 * controller's state. Database changes to the settings table and sync notices reload the
 * controller unless a restore is running. A finished restore is passed on to the sync notifier so
 * the other screens reload too. The window width decides between a wide and a narrow arrangement,
 * checked once at construction and again on each resize.
 */
#include "ui/screens/settings/settings_screen.h"

#include "core/slicer_watch/slicer_watcher_service.h"
#include "core/sync/sync_update_notifier.h"
#include "data/database/database_change_notifier.h"
#include "data/database/sqlite_database.h"
#include "ui/banners/update_settings_card.h"
#include "ui/screens/settings/backup_export_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/field_label.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_card.h"
#include "ui/widgets/plivan_icon.h"
#include "ui/widgets/plivan_switch.h"
#include "ui/widgets/plivan_text_field.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace plivan {

namespace {

using Field = SettingsField;

// Below this window width the save action becomes an icon and name and phone stand one below
// the other.
constexpr int kWideWidth = 600;

// Shared by the labelled save button, the icon button's tooltip and its accessible name, so both
// forms of the action read the same.
const QString kSaveText = QStringLiteral("Değişiklikleri Kaydet");

// A wrapped, muted, mouse-selectable body text of the given pixel size. It has no parent until a
// card or layout takes it.
QLabel* paragraph(const QString& text, int pixelSize = 13) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setFont(AppTheme::bodyFont(pixelSize));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::textMuted().name()));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// The default folderChooser_. It opens the system folder dialog starting at the current folder. A
// cancelled dialog returns an empty string, which becomes nullopt so the caller changes nothing.
std::optional<QString> systemFolderChooser(QWidget* parent, const QString& current) {
  const QString chosen =
      QFileDialog::getExistingDirectory(parent, QStringLiteral("Dilimleyici Çıktı Klasörünü Seçin"), current,
                                        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

}  // namespace

// The controller is parented to this screen and is destroyed with it. Both choosers are held as
// members, and chooseFolder and the restore dialog call them only through those members.
SettingsScreen::SettingsScreen(SqliteDatabase& database, const Clock& clock, SyncUpdateNotifier& syncNotifier,
                               SlicerWatcherService& watcher, UpdateService& updates, QWidget* parent)
    : QWidget(parent),
      controller_(new SettingsController(database, clock, watcher, this)),
      folderChooser_(systemFolderChooser),
      fileChooser_(BackupRestoreDialog::systemFileChooser) {
  setObjectName(QStringLiteral("settingsScreen"));
  // Controller signals are connected before any widget is built, so the first load's signals
  // already reach the refresh methods.
  connect(controller_, &SettingsController::formChanged, this, &SettingsScreen::refreshForm);
  connect(controller_, &SettingsController::watchChanged, this, &SettingsScreen::refreshWatch);
  connect(controller_, &SettingsController::busyChanged, this, &SettingsScreen::refreshBusy);
  connect(controller_, &SettingsController::messageRequested, this, &SettingsScreen::showMessage);
  // A restore, a sync or another screen may rewrite the settings row under the open form.
  connect(&database.changes(), &DatabaseChangeNotifier::tablesChanged, this,
          [this](const QStringList& tables) {
            // Changes to any other table are ignored here; only a change that includes
            // app_settings reloads the form.
            if (tables.contains(QStringLiteral("app_settings"))) reloadFromDatabase();
          });
  // A sync notice reloads the form whatever it changed, because it carries no table list.
  syncNotifier.addListener(this, [this] { reloadFromDatabase(); });
  // A restore writes over a connection of its own, which this connection's change signal does not
  // see: every data screen is told to reload.
  connect(controller_, &SettingsController::restored, &syncNotifier, &SyncUpdateNotifier::notify);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(24, 20, 18, 0);
  root->setSpacing(16);
  // Page 0 is the loading spinner and page 1 the content. refreshLoading picks page 1 by index, so
  // this order of addWidget calls must stay.
  pages_ = new QStackedWidget;
  root->addWidget(pages_, 1);

  auto* spinner = new QProgressBar;
  spinner->setRange(0, 0);  // busy, without a figure
  spinner->setTextVisible(false);
  spinner->setFixedWidth(160);
  spinner->setAccessibleName(QStringLiteral("Ayarlar yükleniyor"));
  loading_ = new QWidget;
  auto* loadingLayout = new QVBoxLayout(loading_);
  loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
  pages_->addWidget(loading_);

  auto* content = new QWidget;
  auto* page = new QVBoxLayout(content);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(16);
  page->addWidget(buildTitleRow());

  auto* column = new QWidget;
  auto* cardColumn = new QVBoxLayout(column);
  cardColumn->setContentsMargins(0, 0, 6, 16);
  cardColumn->setSpacing(14);
  energyCard_ = buildEnergyCard();
  taxCard_ = buildTaxCard();
  businessCard_ = buildBusinessCard();
  backupCard_ = buildBackupCard();
  watchCard_ = buildWatchCard();
  updateCard_ = new UpdateSettingsCard(updates);
  privacyCard_ = buildPrivacyCard();
  // cards() decides the top-to-bottom order of the cards in the column.
  for (PlivanCard* card : cards()) cardColumn->addWidget(card);
  cardColumn->addStretch(1);
  scroll_ = new QScrollArea;
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidget(column);
  scroll_->setAccessibleName(QStringLiteral("Atölye Ayarları"));
  // With the viewport and the column painting no background, the screen's own background shows
  // behind the cards.
  scroll_->viewport()->setAutoFillBackground(false);
  column->setAutoFillBackground(false);
  page->addWidget(scroll_, 1);
  pages_->addWidget(content);

  // Every widget exists by now, so refreshBusy and anything load emits, which runs refreshForm and
  // refreshWatch, find their widgets built. refreshLoading then picks the page for whatever
  // loading state load left.
  refreshBusy();
  controller_->load();
  refreshLoading();
  // The first layout uses the current window width; resizeEvent keeps it right afterwards.
  fitLayout();
}

SettingsScreen::~SettingsScreen() = default;

// One fixed list used for adding the cards to the column; changing it changes the page order.
QList<PlivanCard*> SettingsScreen::cards() const {
  return {energyCard_, taxCard_, businessCard_, backupCard_, watchCard_, updateCard_, privacyCard_};
}

QWidget* SettingsScreen::buildTitleRow() {
  auto* bar = new QWidget;
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  title_ = new QLabel(QStringLiteral("Atölye Ayarları"));
  title_->setObjectName(QStringLiteral("screenTitle"));
  title_->setFont(AppTheme::titleFont(24, QFont::ExtraBold));
  layout->addWidget(title_, 1);
  // Both the labelled button and the icon button are always built. fitLayout shows exactly one of
  // them.
  saveButton_ = new PlivanButton(kSaveText, PlivanButtonType::primary, QStringLiteral("kaydet"));
  saveButton_->setObjectName(QStringLiteral("saveButton"));
  saveButton_->setAction([this] { save(); });
  layout->addWidget(saveButton_);
  saveIcon_ = new QToolButton;
  saveIcon_->setObjectName(QStringLiteral("saveIconButton"));
  saveIcon_->setIcon(PlivanIcon::icon(QStringLiteral("kaydet"), 22, AppTheme::primary()));
  saveIcon_->setIconSize(QSize(22, 22));
  saveIcon_->setToolTip(kSaveText);
  saveIcon_->setAccessibleName(kSaveText);
  saveIcon_->setAutoRaise(true);
  saveIcon_->setFixedSize(44, 44);
  connect(saveIcon_, &QToolButton::clicked, this, &SettingsScreen::save);
  layout->addWidget(saveIcon_);
  return bar;
}

// Registers the edit under its field's index. Each SettingsField before count must get a makeField
// call, since refreshForm writes into every entry of fields_. Each keystroke goes to the
// controller as text, and submitting the field runs a save.
PlivanTextField* SettingsScreen::makeField(SettingsField field, const QString& hint, const QString& suffix,
                                           bool numeric) {
  PlivanTextField::Options options;
  options.hint = hint;
  options.suffix = suffix;
  options.numeric = numeric;
  auto* edit = new PlivanTextField(SettingsController::fieldLabel(field), {}, options);
  connect(edit, &PlivanTextField::changed, this,
          [this, field](const QString& text) { controller_->setText(field, text); });
  connect(edit, &PlivanTextField::submitted, this, &SettingsScreen::save);
  fields_[static_cast<int>(field)] = edit;
  return edit;
}

PlivanCard* SettingsScreen::buildEnergyCard() {
  auto* card =
      new PlivanCard(QStringLiteral("Varsayılan Enerji ve İşçilik Değerleri"), QStringLiteral("elektrik"));
  // The five energy and labor fields are numeric. The business fields are plain text, so the
  // controller's number check only concerns these.
  PlivanTextField* electricity = makeField(Field::electricityPrice, {}, QStringLiteral("TL"), true);
  electricity->setHelp(
      QStringLiteral("Örnek Başlangıç Değeri (Düzenlenebilir)\nEPDK ticarethane/mesken ortalaması."));
  card->addContent(electricity);
  card->addContent(makeField(Field::laborRate, {}, QStringLiteral("TL/sa"), true));
  card->addContent(makeField(Field::supervisionRate, {}, QStringLiteral("TL/sa"), true));
  card->addContent(makeField(Field::monthlyExpenses, {}, QStringLiteral("TL"), true));
  card->addContent(makeField(Field::monthlyHours, {}, QStringLiteral("saat"), true));
  return card;
}

PlivanCard* SettingsScreen::buildTaxCard() {
  auto* card = new PlivanCard(QStringLiteral("Vergi ve Pazaryeri Tercihleri"), QStringLiteral("komisyon"));
  commissionVatSwitch_ = new PlivanSwitch(
      QStringLiteral("Pazaryeri Komisyon Faturasındaki KDV'yi Maliyete Ekle"),
      QStringLiteral("Vergi mükellefi olmayan satıcılar için komisyona eklenen %20 KDV doğrudan "
                     "ek maliyettir."));
  // The handler both shows the new position on the switch and stores it in the controller. Later
  // loads set it back from the controller in refreshForm.
  connect(commissionVatSwitch_, &PlivanSwitch::changed, this, [this](bool value) {
    commissionVatSwitch_->setValue(value);
    controller_->setCommissionVatIsCost(value);
  });
  card->addContent(commissionVatSwitch_);

  auto* row = new QWidget;
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(14);
  auto* caption = new QLabel(QStringLiteral("Varsayılan Komisyon Tabanı: "));
  caption->setFont(AppTheme::bodyFont(14, QFont::DemiBold));
  rowLayout->addWidget(caption);
  vatExcluded_ = new QRadioButton(QStringLiteral("KDV Hariç"));
  vatIncluded_ = new QRadioButton(QStringLiteral("KDV Dahil"));
  // The caption names the choice for a screen reader; each button says which base it is.
  for (QRadioButton* choice : {vatExcluded_, vatIncluded_}) {
    choice->setAccessibleDescription(caption->text().trimmed());
    rowLayout->addWidget(choice);
  }
  rowLayout->addStretch(1);
  // The group is exclusive, so checking one base unchecks the other. It is owned by the row.
  auto* group = new QButtonGroup(row);
  group->addButton(vatExcluded_);
  group->addButton(vatIncluded_);
  // toggled fires for the button turning off as well, so only the one turning on writes the base.
  // That is one write per change. refreshForm's setChecked calls also pass through here and write
  // the same value back.
  connect(vatExcluded_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) controller_->setCommissionBase(QStringLiteral("vatExcluded"));
  });
  connect(vatIncluded_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) controller_->setCommissionBase(QStringLiteral("vatIncluded"));
  });
  card->addContent(row);
  return card;
}

PlivanCard* SettingsScreen::buildBusinessCard() {
  auto* card =
      new PlivanCard(QStringLiteral("İşletme ve Teklif İletişim Bilgileri"), QStringLiteral("teklif-pdf"));
  card->addContent(paragraph(QStringLiteral(
      "Müşterilere sunulan PDF teklif formunda kullanılacak işletme bilgileriniz. Bu alanlar boş bırakılırsa "
      "teklif belgesinin altında imalatçı bilgisi gizlenir.")));
  auto* pair = new QWidget;
  // A QBoxLayout rather than a fixed horizontal one so fitLayout can stack the name and phone
  // fields on narrow windows.
  namePhoneRow_ = new QBoxLayout(QBoxLayout::LeftToRight, pair);
  namePhoneRow_->setContentsMargins(0, 0, 0, 0);
  namePhoneRow_->setSpacing(12);
  namePhoneRow_->addWidget(
      makeField(Field::businessName, QStringLiteral("Örn. Demir 3D Baskı Atölyesi"), {}, false), 1);
  namePhoneRow_->addWidget(makeField(Field::businessPhone, QStringLiteral("Örn. 0555 123 45 67"), {}, false),
                           1);
  card->addContent(pair);
  card->addContent(makeField(Field::businessEmail, QStringLiteral("Örn. iletisim@atolyem.com"), {}, false));
  return card;
}

PlivanCard* SettingsScreen::buildBackupCard() {
  auto* card = new PlivanCard(QStringLiteral("Yerel Yedekleme ve Taşıma"), QStringLiteral("kilit"));
  card->addContent(paragraph(QStringLiteral(
      "Tüm yazıcı, filament, sarf, ayar ve hesap geçmişinizi bilgisayarınıza tek bir JSON dosyası "
      "olarak kaydedebilir, dilediğinizde parola korumasıyla güvene alabilirsiniz.")));
  auto* buttons = new QWidget;
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  exportButton_ = new PlivanButton(QStringLiteral("JSON Yedek Al (Dışa Aktar)"), PlivanButtonType::primary,
                                   QStringLiteral("disa-aktar"));
  exportButton_->setObjectName(QStringLiteral("exportButton"));
  exportButton_->setAction([this] { openExportDialog(); });
  restoreButton_ = new PlivanButton(QStringLiteral("Yedekten Geri Yükle"), PlivanButtonType::secondary,
                                    QStringLiteral("ice-aktar"));
  restoreButton_->setObjectName(QStringLiteral("restoreButton"));
  restoreButton_->setAction([this] { openRestoreDialog(); });
  row->addWidget(exportButton_);
  row->addWidget(restoreButton_);
  row->addStretch(1);
  card->addContent(buttons);

  // Writing or reading a large workshop takes a moment: the card says what is going on.
  auto* progress = new QWidget;
  auto* progressRow = new QHBoxLayout(progress);
  progressRow->setContentsMargins(0, 0, 0, 0);
  progressRow->setSpacing(10);
  // Range 0 to 0 makes the bar an endless busy indicator. It and its label stay hidden until
  // refreshBusy sees a job running.
  backupProgress_ = new QProgressBar;
  backupProgress_->setRange(0, 0);
  backupProgress_->setTextVisible(false);
  backupProgress_->setFixedWidth(140);
  backupProgressLabel_ = new QLabel;
  backupProgressLabel_->setFont(AppTheme::bodyFont(13));
  backupProgress_->setAccessibleName(QStringLiteral("Yedekleme durumu"));
  progressRow->addWidget(backupProgress_);
  progressRow->addWidget(backupProgressLabel_, 1);
  backupProgress_->setVisible(false);
  backupProgressLabel_->setVisible(false);
  card->addContent(progress);
  return card;
}

PlivanCard* SettingsScreen::buildWatchCard() {
  auto* card =
      new PlivanCard(QStringLiteral("Dilimleyici Klasörü İzleme (Windows)"), QStringLiteral("yazici"));
  watchSwitch_ =
      new PlivanSwitch(QStringLiteral("Dilimleyici Çıktı Klasörünü Otomatik İzle"),
                       QStringLiteral("Yeni bir dilimleme dosyası geldiğinde uygulama içi bildirim "
                                      "gösterilir. Dosyalarınız asla silinmez veya değiştirilmez."));
  // The controller may refuse to switch on, for instance with no folder chosen. refreshWatch right
  // after puts the switch back to the controller's actual state.
  connect(watchSwitch_, &PlivanSwitch::changed, this, [this](bool on) {
    controller_->setWatchEnabled(on);
    refreshWatch();
  });
  card->addContent(watchSwitch_);

  folderLabel_ = new QLabel;
  folderLabel_->setWordWrap(true);
  folderLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  folderLabel_->setFocusPolicy(Qt::TabFocus);  // the path can be reached and read by keyboard
  chooseFolderButton_ = new PlivanButton(QStringLiteral("Klasör Seç"), PlivanButtonType::secondary,
                                         QStringLiteral("ice-aktar"));
  chooseFolderButton_->setObjectName(QStringLiteral("chooseFolderButton"));
  chooseFolderButton_->setAction([this] { chooseFolder(); });
  card->addContent(fieldLabel(QStringLiteral("İzlenen Klasör"), folderLabel_));
  auto* folderRow = new QWidget;
  auto* row = new QHBoxLayout(folderRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(folderLabel_, 1);
  row->addWidget(chooseFolderButton_);
  card->addContent(folderRow);

  // Visible only when refreshWatch finds the watch on and a folder chosen.
  statusLabel_ = new QLabel;
  statusLabel_->setFont(AppTheme::bodyFont(13, QFont::DemiBold));
  card->addContent(statusLabel_);
  card->addContent(paragraph(QStringLiteral(
      "Bambu Studio, PrusaSlicer, OrcaSlicer veya Cura dilimleyicinizin çıktı kaydettiği klasörü "
      "seçtiğinizde yeni "
      "dilimleme dosyaları (.gcode.3mf, .3mf, .gcode, .bgcode, .gx) otomatik algılanır ve Hesapla ekranına "
      "bildirim bandıyla aktarılır. Başlangıçta klasörde bulunan mevcut dosyalar atlanır, yalnızca sonradan "
      "kaydedilenler bildirilir. Yalnızca Plivan açıkken izler; uygulama kapalıyken kaydedilen dosyalar "
      "yakalanmaz.")));
  return card;
}

PlivanCard* SettingsScreen::buildPrivacyCard() {
  auto* card = new PlivanCard(QStringLiteral("Gizlilik ve Vergi Bilgilendirmesi"), QStringLiteral("bilgi"));
  card->addContent(paragraph(QStringLiteral(
      "• Hesap açmak ve eşitleme isteğe bağlıdır. Şifreniz sunucuya asla gönderilmez; verileriniz "
      "cihazınızda "
      "uçtan uca AES-256-GCM ile şifrelenir.\n"
      "• Eşitleme kapalıyken verileriniz hiçbir sunucuya gönderilmez; yalnızca yeni sürüm denetimi yapılır "
      "(Ayarlar'dan kapatılabilir).\n"
      "• Kurtarma anahtarınızı (24 kelime) ve şifrenizi kaybederseniz verilerinize ulaşılamaz; sunucu şifre "
      "sıfırlayamaz.\n"
      "• Program vergi tavsiyesi veya resmi muhasebe danışmanlığı vermez. Yalnızca ticari planlama amacıyla "
      "matematiksel hesaplama yapar.")));
  return card;
}

void SettingsScreen::reloadFromDatabase() {
  // Never under a running restore: it loads the screen itself once it is done.
  if (controller_->isRestoring()) return;
  controller_->load();
}

void SettingsScreen::refreshLoading() {
  // The loading spinner stays up until the controller reports loading finished, then page 1 shows.
  pages_->setCurrentWidget(controller_->isLoading() ? loading_ : pages_->widget(1));
}

// Copies every text, the commission switch and the base choice from the controller. It ends with
// refreshLoading because this runs after a load, which is when the loading state can change.
void SettingsScreen::refreshForm() {
  for (int i = 0; i < static_cast<int>(Field::count); ++i) {
    fields_[static_cast<size_t>(i)]->setText(controller_->text(static_cast<Field>(i)));
  }
  commissionVatSwitch_->setValue(controller_->commissionVatIsCost());
  const bool included = controller_->commissionBase() == QStringLiteral("vatIncluded");
  // Any base other than "vatIncluded", an empty one included, shows as "KDV Hariç". Both buttons
  // are set explicitly so the group never shows a stale choice.
  vatIncluded_->setChecked(included);
  vatExcluded_->setChecked(!included);
  refreshLoading();
}

// With no folder the label shows an italic, muted placeholder; a chosen folder shows its path in
// the normal text color.
void SettingsScreen::refreshWatch() {
  watchSwitch_->setValue(controller_->isWatchEnabled());
  const QString folder = controller_->watchedFolder();
  QFont font = AppTheme::bodyFont(14);
  font.setItalic(folder.isEmpty());
  folderLabel_->setFont(font);
  folderLabel_->setText(folder.isEmpty() ? QStringLiteral("Henüz klasör seçilmedi") : folder);
  folderLabel_->setStyleSheet(
      QStringLiteral("color: %1;").arg((folder.isEmpty() ? AppTheme::textMuted() : AppTheme::text()).name()));
  // The status is shown only when both hold. For example, the watch switched on with an empty
  // folder hides it and returns early.
  const bool showStatus = controller_->isWatchEnabled() && !folder.isEmpty();
  statusLabel_->setVisible(showStatus);
  if (!showStatus) return;
  // Only the watching status gets the check mark and the success color. Every other status, idle
  // included, is drawn in the error color.
  const bool watching = controller_->watchStatus() == SlicerWatcherStatus::watching;
  statusLabel_->setText(QStringLiteral("Durum: ") + (watching ? QStringLiteral("✓ ") : QString()) +
                        SettingsController::statusLabel(controller_->watchStatus()));
  statusLabel_->setStyleSheet(
      QStringLiteral("color: %1;").arg((watching ? AppTheme::success() : AppTheme::error()).name()));
}

// Mirrors the controller's two job flags onto the backup buttons, the save actions and the
// progress row. It runs on every busyChanged and once at construction.
void SettingsScreen::refreshBusy() {
  const bool exporting = controller_->isExporting();
  const bool restoring = controller_->isRestoring();
  exportButton_->setBusy(exporting);
  restoreButton_->setBusy(restoring);
  // One backup job at a time; the other button says why it waits.
  exportButton_->setUnavailable(restoring ? QStringLiteral("Geri yükleme sürüyor.") : QString());
  restoreButton_->setUnavailable(exporting ? QStringLiteral("Yedek alınıyor.") : QString());
  // Saving is blocked only during a restore, not during an export. The icon form has no
  // unavailable text, so it is simply disabled.
  saveButton_->setUnavailable(restoring ? QStringLiteral("Yedek geri yükleniyor.") : QString());
  saveIcon_->setEnabled(!restoring);
  const bool busy = exporting || restoring;
  backupProgress_->setVisible(busy);
  backupProgressLabel_->setVisible(busy);
  // The label names the running job and is empty when none runs; export is checked first if both
  // flags were ever set.
  backupProgressLabel_->setText(exporting   ? QStringLiteral("Yedek dosyası hazırlanıyor…")
                                : restoring ? QStringLiteral("Yedek geri yükleniyor…")
                                            : QString());
}

// Maps each message kind onto the matching bottom banner shown over this screen.
void SettingsScreen::showMessage(SettingsMessageKind kind, const QString& text) {
  switch (kind) {
    case SettingsMessageKind::error:
      BottomMessage::showError(this, text);
      break;
    case SettingsMessageKind::success:
      BottomMessage::showSuccess(this, text);
      break;
    case SettingsMessageKind::warning:
      BottomMessage::showWarning(this, text);
      break;
  }
}

// The result is not used here; a refused save reports itself through messageRequested.
void SettingsScreen::save() {
  controller_->save();
}

void SettingsScreen::openExportDialog() {
  // No dialog opens while either job runs, or while exportDialog_ still holds an earlier dialog.
  if (controller_->isExporting() || controller_->isRestoring() || exportDialog_) return;
  auto* dialog = new BackupExportDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  exportDialog_ = dialog;
  // finished fires on accept and on cancel. The password is copied and wiped from the dialog in
  // both cases, and only an accepted dialog starts the export. The returned task is not awaited;
  // its outcome reaches the screen through busyChanged and messageRequested.
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
    const QString password = dialog->password();
    dialog->forgetPassword();
    if (result == QDialog::Accepted) controller_->exportBackup(password);
  });
  // open() shows the dialog without blocking, so the result arrives only through finished.
  dialog->open();
}

void SettingsScreen::openRestoreDialog() {
  if (controller_->isExporting() || controller_->isRestoring() || restoreDialog_) return;
  // The dialog starts from the last export's file, empty if none was made, and browses with
  // fileChooser_.
  auto* dialog = new BackupRestoreDialog(controller_->lastExportPath(), fileChooser_, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  restoreDialog_ = dialog;
  // As with export, the path and password are taken and the password wiped before the restore
  // starts, and only on Accepted.
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
    const QString path = dialog->path();
    const QString password = dialog->password();
    dialog->forgetPassword();
    if (result == QDialog::Accepted) controller_->restoreBackup(path, password);
  });
  dialog->open();
}

// An exception from the chooser becomes a folderChoiceFailed message instead of leaving the slot.
// A cancelled choice, nullopt, changes nothing.
void SettingsScreen::chooseFolder() {
  std::optional<QString> chosen;
  try {
    chosen = folderChooser_(this, controller_->watchedFolder());
  } catch (const std::exception& error) {
    controller_->folderChoiceFailed(QString::fromUtf8(error.what()));
    return;
  }
  if (chosen) controller_->chooseFolder(*chosen);
}

void SettingsScreen::fitLayout() {
  // The window's width decides, not this widget's. For example, at 599 pixels the icon save button
  // shows and name and phone stack; at 600 the labelled button shows and they sit side by side.
  wide_ = window()->width() >= kWideWidth;
  labelledSave_ = wide_;
  saveButton_->setVisible(labelledSave_);
  saveIcon_->setVisible(!labelledSave_);
  namePhoneRow_->setDirection(wide_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void SettingsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The base handler runs first, then the layout is fitted to the new width.
  fitLayout();
}

}  // namespace plivan
