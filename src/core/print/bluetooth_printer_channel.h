#pragma once
// Thermal printers paired over Bluetooth.
//
// The desktop build has no Bluetooth printing: DesktopBluetoothPrinterChannel
// reports that no printer is connected, and its printing operations throw.

#include "core/print/thermal_printer_channel.h"

namespace hc {

class DesktopBluetoothPrinterChannel final : public ThermalPrinterChannel {
 public:
  QCoro::Task<bool> isConnected() override;
  QCoro::Task<> writeBytes(QByteArray bytes) override;
  QCoro::Task<> printLine(QString text, int size, int align) override;
  QCoro::Task<> printLeftRight(QString left, QString right, int size) override;
  QCoro::Task<> printQrCode(QString data, int width, int height, int align) override;
  QCoro::Task<> newLine() override;
  QCoro::Task<> paperCut() override;
  QCoro::Task<> endJob() override;
};

}  // namespace hc
