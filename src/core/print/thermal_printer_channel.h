#pragma once
// The connection to a thermal receipt printer.
//
// Implementations: the printer on the local network (lan_printer_channel.h,
// raw TCP to port 9100 of the stored address), the Bluetooth printer
// (bluetooth_printer_channel.h; none on the desktop), the first of several
// that is connected (FirstConnectedPrinterChannel), and the recording double
// in tests/support. Every operation but isConnected() may throw; sizes are
// the channel's (0 smallest, 3 largest), alignments 0 left, 1 centre, 2 right.
//
// A print job is: isConnected() answering true, the printing operations, then
// endJob(). Main thread only; one job at a time.

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace hc {

class ThermalPrinterChannel {
 public:
  virtual ~ThermalPrinterChannel() = default;

  // Whether a printer is there to print to now (connecting to it when the
  // channel needs a connection). Never throws: a failure answers false.
  virtual QCoro::Task<bool> isConnected() = 0;
  virtual QCoro::Task<> writeBytes(QByteArray bytes) = 0;
  virtual QCoro::Task<> printLine(QString text, int size, int align) = 0;
  virtual QCoro::Task<> printLeftRight(QString left, QString right, int size) = 0;
  virtual QCoro::Task<> printQrCode(QString data, int width, int height, int align) = 0;
  virtual QCoro::Task<> newLine() = 0;
  virtual QCoro::Task<> paperCut() = 0;
  // Ends the job: everything written reaches the printer; a connection made
  // for the job is closed.
  virtual QCoro::Task<> endJob() = 0;
};

// Asks its channels in order and prints through the first that is
// connected; endJob() goes to that one.
class FirstConnectedPrinterChannel final : public ThermalPrinterChannel {
 public:
  explicit FirstConnectedPrinterChannel(
      std::vector<std::shared_ptr<ThermalPrinterChannel>> channels);

  QCoro::Task<bool> isConnected() override;
  QCoro::Task<> writeBytes(QByteArray bytes) override;
  QCoro::Task<> printLine(QString text, int size, int align) override;
  QCoro::Task<> printLeftRight(QString left, QString right, int size) override;
  QCoro::Task<> printQrCode(QString data, int width, int height, int align) override;
  QCoro::Task<> newLine() override;
  QCoro::Task<> paperCut() override;
  QCoro::Task<> endJob() override;

 private:
  // The channel chosen by the last isConnected(); throws StateError when none.
  ThermalPrinterChannel& chosen() const;

  std::vector<std::shared_ptr<ThermalPrinterChannel>> channels_;
  std::shared_ptr<ThermalPrinterChannel> chosen_;
};

}  // namespace hc
