// Time to lay out one proposal: the preview regenerates it on open and before every save.
#include "ui/services/pdf_proposal_service.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace plivan {
namespace {

// Builds the business details for the proposal header. Only the name, phone and email are set;
// every other field keeps its default. Each benchmark makes one copy outside its timed loop, so
// this work is not measured.
AppSettingsEntity settings() {
  AppSettingsEntity entity;
  entity.businessName = QStringLiteral("Usta Atölye");
  entity.businessPhone = QStringLiteral("0555 111 22 33");
  entity.businessEmail = QStringLiteral("usta@ornek.com");
  return entity;
}

// Times generateProposalPdf for one print job. The job is filled once before the loop, so each
// timed pass is only the layout. DoNotOptimize keeps each result, so the call cannot be dropped as
// unused.
void jobProposal(benchmark::State& state) {
  PrintJobEntity job;
  job.id = QStringLiteral("1741170000123456");
  job.jobName = QStringLiteral("Masa Lambası Gövdesi");
  job.printerName = QStringLiteral("Bambu Lab P1S");
  job.printTimeHours = 2.5;
  job.manualLaborHours = 0.5;
  job.notes = QStringLiteral("Mat siyah PLA");
  // The result snapshot is a JSON string with a single field, so the proposal is laid out from a
  // one-field snapshot.
  job.resultSnapshotJson = QStringLiteral(R"({"vatAmount":"40.00"})");
  const PdfProposalService service;
  const AppSettingsEntity workshop = settings();
  for (auto _ : state) benchmark::DoNotOptimize(service.generateProposalPdf(job, workshop));
}
BENCHMARK(jobProposal)->Unit(benchmark::kMillisecond);

void orderProposal(benchmark::State& state) {
  OrderWithItems order;
  order.order.orderNumber = QStringLiteral("SIP-20260305-0007");
  order.order.title = QStringLiteral("Raf Konsolları");
  // state.range(0) sets the number of items. With Arg(5) and Arg(25) below, the order holds 5
  // items in one run and 25 in the other.
  for (int i = 0; i < state.range(0); ++i) {
    // Items differ only in the index written into their text arguments. The date, the "o" argument
    // and the two numbers are the same for every item.
    order.items.push_back(OrderItemEntity::make(LocalDateTime(2026, 3, 5), QString::number(i),
                                                QStringLiteral("o"), QStringLiteral("Konsol %1").arg(i), 2,
                                                100));
  }
  const PdfProposalService service;
  const AppSettingsEntity workshop = settings();
  for (auto _ : state) benchmark::DoNotOptimize(service.generateOrderProposalPdf(order, workshop));
}
BENCHMARK(orderProposal)->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plivan

// A hand-written main, so a GUI application exists before any benchmark runs.
int main(int argc, char** argv) {
  // The last argument 0 keeps a platform the caller already set. Otherwise offscreen is used, so
  // no display is needed. This has to run before the application is constructed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);  // fonts need a GUI application
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows from argv. Any argument left over stops the program with
  // 1 before any benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
