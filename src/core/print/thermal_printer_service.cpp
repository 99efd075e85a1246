/*
 * Turns receipt fields or an ESC/POS payload into calls on one printer channel. Both print paths
 * follow the same course: connected() first, then the printing calls, then endJob(). An exception
 * on the way is kept, reported and followed by abandonJob(), so the job is closed after a failure
 * too. The process-wide service sits in one slot that instance() fills on demand and setInstance()
 * overwrites.
 */
#include "core/print/thermal_printer_service.h"

#include "core/app_logger.h"
#include "core/edition_profile.h"
#include "core/error_reporter.h"
#include "core/network/path_segment.h"
#include "core/print/a4_document_printer.h"
#include "core/print/bluetooth_printer_channel.h"
#include "core/print/esc_pos.h"
#include "core/print/lan_printer_channel.h"
#include "core/session_manager.h"

#include <QCoreApplication>
#include <QUrl>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Hands out the slot by reference, so instance(), setInstance() and the clean-up at application
// exit all act on the same pointer.
std::unique_ptr<ThermalPrinterService>& printerServiceSlot() {
  static std::unique_ptr<ThermalPrinterService> service;
  return service;
}

// Ends a failed job so its connection does not stay open; a second failure
// adds nothing to the first.
QCoro::Task<> abandonJob(ThermalPrinterChannel& channel) {
  try {
    co_await channel.endJob();
  } catch (...) {
  }
}

constexpr int kLeft = 0;
constexpr int kCentre = 1;

}  // namespace

QString receiptRule(QChar c) {
  return QString(kReceiptColumns, c);
}

QString receiptAmount(double amount) {
  return fromStd(realText(amount)) + u" YER"_s;
}

// An empty serverBase is replaced by serverWebBase, so serverBase_ can be called without a check.
// The function itself is kept, not its result: the address is asked for anew with each receipt.
ThermalPrinterService::ThermalPrinterService(std::shared_ptr<ThermalPrinterChannel> channel,
                                             std::function<QString()> serverBase)
    : channel_(std::move(channel)),
      serverBase_(serverBase ? std::move(serverBase) : std::function<QString()>(&serverWebBase)) {}

ThermalPrinterService& ThermalPrinterService::instance() {
  auto& slot = printerServiceSlot();
  if (!slot) {
    // Kept apart from the slot because setInstance(nullptr) empties the slot and the next call
    // builds again; the flag stops a second clean-up from being registered then. While no
    // application object exists the flag stays false, and a later build registers it.
    static bool releaseRegistered = false;
    if (!releaseRegistered && QCoreApplication::instance()) {
      releaseRegistered = true;
      qAddPostRoutine([] { printerServiceSlot().reset(); });
    }
    // The session manager owns this storage, so the shared pointer gets a deleter that does
    // nothing. The session manager must therefore outlive the channel built on it, and must be
    // initialised before this line, or instance() throws StateError.
    std::shared_ptr<SecureStorage> storage(&SessionManager::instance().storage(),
                                           [](SecureStorage*) {});
    // The order is the preference: Bluetooth is asked only when the LAN printer answers false.
    auto channel = std::make_shared<FirstConnectedPrinterChannel>(
        std::vector<std::shared_ptr<ThermalPrinterChannel>>{
            std::make_shared<LanPrinterChannel>(storage),
            std::make_shared<DesktopBluetoothPrinterChannel>()});
    slot = std::make_unique<ThermalPrinterService>(std::move(channel));
  }
  return *slot;
}

void ThermalPrinterService::setInstance(std::unique_ptr<ThermalPrinterService> service) {
  printerServiceSlot() = std::move(service);
}

QCoro::Task<bool> ThermalPrinterService::connected() {
  bool isConnected = false;
  // A channel that throws here counts as not connected, so both callers have a single case to
  // handle.
  try {
    isConnected = co_await channel_->isConnected();
  } catch (...) {
    isConnected = false;
  }
  if (!isConnected) logWarning(u"Printer not connected."_s);
  co_return isConnected;
}

QCoro::Task<> ThermalPrinterService::printReceipt(QString title, QString date,
                                                  QString receiptNumber, QString patientName,
                                                  double amount) {
  // The coroutine's own share of the channel: the printing steps and abandonJob() below use it
  // across suspensions without going through the member.
  std::shared_ptr<ThermalPrinterChannel> channel = channel_;
  if (!co_await connected()) co_return;

  // C++ forbids co_await inside a catch handler, so the exception is carried out of it and
  // reported below.
  std::exception_ptr failure;
  try {
    // Before the first line: a receipt number that cannot be a path fails the
    // receipt instead of cutting it short.
    const QString verify = serverBase_() + u"/verify/"_s + pathSegment(receiptNumber);
    // Computed once for both the service line and the total, so the two cannot differ: 1500 gives
    // "1500.0 YER" in each.
    const QString amountText = receiptAmount(amount);
    co_await channel->printLine(title, 3, kCentre);
    co_await channel->printLine(receiptRule(u'='), 0, kCentre);
    co_await channel->printLine(u"Receipt No: "_s + receiptNumber, 1, kLeft);
    co_await channel->printLine(u"Date: "_s + date, 1, kLeft);
    co_await channel->printLine(u"Patient: "_s + patientName, 1, kLeft);
    co_await channel->printLine(receiptRule(u'-'), 0, kCentre);
    co_await channel->printLeftRight(u"Medical Services"_s, amountText, 1);
    co_await channel->printLine(receiptRule(u'-'), 0, kCentre);
    co_await channel->printLeftRight(u"TOTAL"_s, amountText, 2);
    co_await channel->printLine(receiptRule(u'='), 0, kCentre);
    co_await channel->printLine(u"Thank you for your visit!"_s, 1, kCentre);
    co_await channel->printLine(editionTitleLine(), 0, kCentre);
    co_await channel->printQrCode(verify, 200, 200, kCentre);
    co_await channel->newLine();
    co_await channel->newLine();
    co_await channel->paperCut();
    co_await channel->endJob();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  co_await reportError(u"Printing failed"_s, failure);
  co_await abandonJob(*channel);
}

QCoro::Task<bool> ThermalPrinterService::printEscPos(Json payload) {
  std::shared_ptr<ThermalPrinterChannel> channel = channel_;
  if (!co_await connected()) co_return false;

  std::exception_ptr failure;
  try {
    // The whole job is built before the first write, so a payload that cannot be read throws with
    // nothing sent.
    const EscPosJob job = buildEscPosJob(EscPosPayload::fromJson(payload));
    // The channel prints QR codes with its own operation, so the stream is split around the code:
    // head, QR code, tail. Without one the two halves go out in a single write.
    if (job.qrData) {
      co_await channel->writeBytes(job.head);
      co_await channel->printQrCode(*job.qrData, 200, 200, kCentre);
      co_await channel->writeBytes(job.tail);
    } else {
      co_await channel->writeBytes(job.head + job.tail);
    }
    co_await channel->endJob();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return true;
  co_await reportError(u"ESC/POS Stream failed"_s, failure);
  // When endJob() was itself the step that failed, this calls it a second time, so a channel has
  // to bear that.
  co_await abandonJob(*channel);
  co_return false;
}

}  // namespace hc
