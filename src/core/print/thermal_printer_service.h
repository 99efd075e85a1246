#pragma once
// Receipts and labels on the thermal receipt printer.
//
// One process-wide service (ThermalPrinterService::instance()) wraps the
// thermal printer channel: the printer on the local network when its address
// is stored and it answers, else a Bluetooth printer (none on the desktop).
// Neither operation fails towards its caller: failures are reported and the
// ESC/POS path answers false.
//
//   if (!co_await ThermalPrinterService::instance().printEscPos(payload) && self)
//     showErrorMessage(self, ...);

#include "core/json.h"
#include "core/print/thermal_printer_channel.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace hc {

class ThermalPrinterService {
 public:
  // `serverBase` gives the server base address for the receipt's
  // verification code (serverWebBase() unless given).
  explicit ThermalPrinterService(std::shared_ptr<ThermalPrinterChannel> channel,
                                 std::function<QString()> serverBase = {});

  // The process-wide service over the LAN printer (secure storage of this
  // process) and the desktop's Bluetooth channel, created on first use.
  static ThermalPrinterService& instance();
  // Replaces the process-wide service (nullptr: the next use creates one).
  static void setInstance(std::unique_ptr<ThermalPrinterService> service);

  // The fixed receipt: title (size 3, centred); a rule of 32 "="; "Receipt No:
  // <number>", "Date: <date>", "Patient: <name>" (size 1, left); a rule of 32
  // "-"; "Medical Services" / "<amount> YER" (size 1); a rule of "-"; "TOTAL" /
  // "<amount> YER" (size 2); a rule of "="; "Thank you for your visit!" (size
  // 1, centred); the edition's title line (size 0, centred); a QR code of
  // "<server base address>/verify/<number>"; two new lines and the cut. The
  // amount is written as a real number ("1500.0"). Not connected: a warning
  // "Printer not connected." and nothing printed. Failures go to reportError
  // under "Printing failed".
  QCoro::Task<> printReceipt(QString title, QString date, QString receiptNumber,
                             QString patientName, double amount);

  // Sends the payload's stream (buildEscPosJob, esc_pos.h): the head, the QR
  // code through the channel (200 x 200, centred) when there is one, then the
  // tail. True when it was sent. Not connected: a warning "Printer not
  // connected." and false. A failure (an unreadable payload included) goes to
  // reportError under "ESC/POS Stream failed" and answers false.
  QCoro::Task<bool> printEscPos(Json payload);

 private:
  QCoro::Task<bool> connected();

  std::shared_ptr<ThermalPrinterChannel> channel_;
  std::function<QString()> serverBase_;
};

// The receipt's line of 32 "=" or "-".
QString receiptRule(QChar c);
// "<amount> YER" with the amount as a real number: 1500 -> "1500.0 YER".
QString receiptAmount(double amount);

}  // namespace hc
