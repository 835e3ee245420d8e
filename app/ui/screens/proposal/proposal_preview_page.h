#pragma once

#include "core/order/order_with_items.h"
#include "data/models/app_settings_entity.h"
#include "data/models/print_job_entity.h"
#include "data/repositories/app_settings_repository.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPrinter;

namespace plivan {

class ProposalPreviewPage;

// Opens the full-page preview of a job's proposal over the window of `context`. Without a
// settings record the stored one is read from `stored`. When the document cannot be made, a
// bottom message says why and nothing opens (null).
ProposalPreviewPage* openProposalPreview(QWidget* context, AppSettingsRepository stored,
                                         const PrintJobEntity& job,
                                         std::optional<AppSettingsEntity> settings = std::nullopt);
// Opens the preview of an order's proposal; the settings are read from `stored` when the document
// is built.
ProposalPreviewPage* openOrderProposalPreview(QWidget* context, AppSettingsRepository stored,
                                              const OrderWithItems& order);

// The proposal shown as it will print, with print and save actions.
class ProposalPreviewPage : public QWidget {
  Q_OBJECT

 public:
  using DocumentSource = std::function<QByteArray()>;
  // Asks where to save; an empty answer cancels. The default shows the save dialog.
  using SavePathChooser = std::function<QString(QWidget* parent, const QString& suggestedPath)>;

  ProposalPreviewPage(const QString& subject, const QString& fileName, DocumentSource source,
                      QWidget* parent = nullptr);
  ~ProposalPreviewPage() override;

  QString headerText() const;
  QString fileName() const { return fileName_; }
  QPdfDocument* document() const { return document_; }
  QPdfView* view() const { return view_; }

  void setSavePathChooser(SavePathChooser chooser) { chooseSavePath_ = std::move(chooser); }
  // The print and save actions, past their dialogs.
  bool printTo(QPrinter& printer);
  bool saveTo(const QString& path);

 public slots:
  void print();
  void save();

 private:
  QWidget* buildHeader(const QString& subject);
  void reload();
  void releaseRenderThread();

  QString fileName_;
  DocumentSource source_;
  SavePathChooser chooseSavePath_;
  QByteArray bytes_;
  QBuffer buffer_;
  QLabel* header_ = nullptr;
  QPdfDocument* document_ = nullptr;
  QPdfView* view_ = nullptr;
};

}  // namespace plivan
