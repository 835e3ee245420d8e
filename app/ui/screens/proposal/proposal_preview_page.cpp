/*
 * Shows a generated proposal PDF in its own window, with print and save actions. The two open
 * functions each build a source callback that makes the PDF bytes. openGuarded constructs the page
 * and catches any exception, showing it as a bottom message. The constructor runs the source once
 * through reload, which keeps the bytes in bytes_ and feeds them to the viewer through buffer_.
 * Saving calls the source again before writing bytes_ to disk. Printing renders each page to an
 * image at kPrintDpi.
 */
#include "ui/screens/proposal/proposal_preview_page.h"

#include "data/repositories/app_settings_repository.h"
#include "ui/services/pdf_proposal_service.h"
#include "ui/theme/app_theme.h"
#include "ui/ui_logging.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageRenderer>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <exception>
#include <functional>

namespace plivan {

namespace {

constexpr double kPrintDpi = 300;  // sharp on paper without a page-sized gigabyte image

// The default SavePathChooser. It returns an empty string when the user cancels, and save treats
// that as "do nothing".
QString askSavePath(QWidget* parent, const QString& suggestedPath) {
  return QFileDialog::getSaveFileName(parent, QStringLiteral("Teklifi Kaydet"), suggestedPath,
                                      QStringLiteral("PDF (*.pdf)"));
}

// WA_DeleteOnClose makes a closed preview free itself. The page takes the size and position of the
// context's window so it covers it like a full page. 900x1000 is used only when there is no
// context.
ProposalPreviewPage* showPage(QWidget* context, ProposalPreviewPage* page) {
  page->setAttribute(Qt::WA_DeleteOnClose);
  if (context != nullptr && context->window() != nullptr) {
    page->resize(context->window()->size());
    page->move(context->window()->pos());
  } else {
    page->resize(900, 1000);
  }
  page->show();
  page->raise();
  return page;
}

// The settings or the order may fail to load (a database error); the screen that asked shows why
// instead of the program ending in an uncaught exception.
ProposalPreviewPage* openGuarded(QWidget* context, const std::function<ProposalPreviewPage*()>& make) {
  try {
    return showPage(context, make());
  } catch (const std::exception& error) {
    qCWarning(plivanUi) << "proposal preview failed:" << error.what();
    // Without a context the failure is only logged. Either way the caller gets null and no window
    // opens.
    if (context != nullptr) {
      BottomMessage::showError(context, QStringLiteral("Hata: ") + QString::fromUtf8(error.what()));
    }
    return nullptr;
  }
}

}  // namespace

// The outer lambda captures by reference because openGuarded calls it before returning. The inner
// source copies `job` and `used` because it is called again on every save, after this call has
// returned. The settings are fixed here once: read from `stored` only when none were passed in.
ProposalPreviewPage* openProposalPreview(QWidget* context, AppSettingsRepository stored,
                                         const PrintJobEntity& job,
                                         std::optional<AppSettingsEntity> settings) {
  return openGuarded(context, [&] {
    const AppSettingsEntity used = settings ? *settings : stored.getSettings();
    return new ProposalPreviewPage(
        job.jobName, PdfProposalService::jobFileName(job),
        [job, used] { return PdfProposalService().generateProposalPdf(job, used); },
        context != nullptr ? context->window() : nullptr);
  });
}

// The source copies the order and the repository and passes the repository to the generator on
// each call. `mutable` makes that copied repository non-const inside the lambda.
ProposalPreviewPage* openOrderProposalPreview(QWidget* context, AppSettingsRepository stored,
                                              const OrderWithItems& order) {
  return openGuarded(context, [&] {
    return new ProposalPreviewPage(
        order.order.orderNumber, PdfProposalService::orderFileName(order),
        [order, stored]() mutable { return PdfProposalService().generateOrderProposalPdf(order, stored); },
        context != nullptr ? context->window() : nullptr);
  });
}

// Qt::Window makes the page a separate top-level window even though it has a parent. The save
// dialog defaults to askSavePath until setSavePathChooser replaces it.
ProposalPreviewPage::ProposalPreviewPage(const QString& subject, const QString& fileName,
                                         DocumentSource source, QWidget* parent)
    : QWidget(parent, Qt::Window),
      fileName_(fileName),
      source_(std::move(source)),
      chooseSavePath_(askSavePath) {
  setWindowTitle(QStringLiteral("Teklif Önizleme: ") + subject);
  // The document and view are children of the page, so they are deleted with it.
  document_ = new QPdfDocument(this);
  view_ = new QPdfView(this);
  view_->setDocument(document_);
  view_->setPageMode(QPdfView::PageMode::SinglePage);
  view_->setZoomMode(QPdfView::ZoomMode::FitInView);
  view_->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::background().name()));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildHeader(subject));
  layout->addWidget(view_, 1);
  // reload runs the source. If it throws, the exception reaches openGuarded after the render
  // thread is released.
  try {
    reload();
  } catch (...) {
    releaseRenderThread();  // no destructor runs for a page that failed to construct
    throw;
  }
}

// QPdfView (Qt 6.4) never deletes its render thread; switching the renderer to single-threaded
// first ends and frees it, so a closed preview leaves no thread behind.
ProposalPreviewPage::~ProposalPreviewPage() {
  releaseRenderThread();
}

void ProposalPreviewPage::releaseRenderThread() {
  // findChild searches the view's children recursively. When no renderer exists yet, nothing is
  // done.
  if (auto* renderer = view_->findChild<QPdfPageRenderer*>()) {
    renderer->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
  }
}

QWidget* ProposalPreviewPage::buildHeader(const QString& subject) {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("proposalHeader"));
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setStyleSheet(QStringLiteral("#proposalHeader { background: white; border-bottom: 1px solid %1; }")
                         .arg(AppTheme::border().name()));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(10);
  auto* back =
      new PlivanButton(QStringLiteral("Kapat"), PlivanButtonType::secondary, QStringLiteral("kapat"), bar);
  // Because of WA_DeleteOnClose, closing here also deletes the page.
  back->setAction([this] { close(); });
  header_ = new QLabel(QStringLiteral("Teklif Önizleme: ") + subject, bar);
  header_->setFont(AppTheme::titleFont(18));
  header_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* print = new PlivanButton(QStringLiteral("Yazdır"), PlivanButtonType::secondary,
                                 QStringLiteral("teklif-pdf"), bar);
  // Qualified with this-> because the local `print` button shadows the member function.
  print->setAction([this] { this->print(); });
  auto* share = new PlivanButton(QStringLiteral("Kaydet / Paylaş"), PlivanButtonType::primary,
                                 QStringLiteral("disa-aktar"), bar);
  share->setAction([this] { save(); });
  row->addWidget(back);
  row->addWidget(header_, 1);
  row->addWidget(print);
  row->addWidget(share);
  return bar;
}

QString ProposalPreviewPage::headerText() const {
  return header_->text();
}

// The document reads from buffer_, and buffer_ wraps bytes_, so both are closed before bytes_ is
// replaced. If the source throws, the document stays closed and bytes_ keeps the previous PDF.
void ProposalPreviewPage::reload() {
  document_->close();
  buffer_.close();
  bytes_ = source_();
  buffer_.setData(bytes_);
  buffer_.open(QIODevice::ReadOnly);
  document_->load(&buffer_);
}

bool ProposalPreviewPage::printTo(QPrinter& printer) {
  // Nothing is printed unless the PDF loaded; a failed load or an open painter error returns
  // false.
  if (document_->status() != QPdfDocument::Status::Ready) return false;
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  for (int page = 0; page < document_->pageCount(); ++page) {
    // newPage goes before every page except the first, so no blank trailing page is added.
    if (page > 0) printer.newPage();
    const QSizeF points = document_->pagePointSize(page);
    // Points are 1/72 inch. An A4 page of 595x842 points becomes 595*300/72 ≈ 2479 by 842*300/72 ≈
    // 3508 pixels.
    const QImage image = document_->render(page, (points * kPrintDpi / 72).toSize());
    const QRect target = painter.viewport();
    // The image is scaled to fit the full-page viewport with its aspect ratio kept, and is drawn
    // from the top-left corner.
    const QSize fitted = image.size().scaled(target.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(target.topLeft(), fitted), image);
  }
  return painter.end();
}

void ProposalPreviewPage::print() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(fileName_);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setFullPage(true);  // the document carries its own margins
  QPrintDialog dialog(&printer, this);
  // A cancelled print dialog leaves nothing to report.
  if (dialog.exec() != QDialog::Accepted) return;
  if (!printTo(printer)) BottomMessage::showError(this, QStringLiteral("Teklif yazdırılamadı."));
}

bool ProposalPreviewPage::saveTo(const QString& path) {
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed or short
  // write leaves any existing file as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes_) != bytes_.size() || !file.commit()) {
    qCWarning(plivanUi) << "proposal not saved:" << file.errorString();
    return false;
  }
  return true;
}

void ProposalPreviewPage::save() {
  try {
    // If regeneration throws, the error is shown and no save dialog opens.
    reload();  // the file matches what the settings say now
  } catch (const std::exception& error) {
    BottomMessage::showError(this, QStringLiteral("Hata: ") + QString::fromUtf8(error.what()));
    return;
  }
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The suggested path is fileName_ inside the user's Documents folder.
  const QString path = chooseSavePath_(this, QDir(folder).filePath(fileName_));
  if (path.isEmpty()) return;
  if (saveTo(path)) {
    BottomMessage::showSuccess(this, QStringLiteral("Teklif kaydedildi: ") + QDir::toNativeSeparators(path));
  } else {
    BottomMessage::showError(this, QStringLiteral("Teklif kaydedilemedi."));
  }
}

}  // namespace plivan
