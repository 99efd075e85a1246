/*
 * Stands in for a Bluetooth printer where there is none: the connection check answers false and
 * the printing operations throw StateError. Ending a job succeeds, since nothing was sent.
 */
#include "core/print/bluetooth_printer_channel.h"

#include "core/errors.h"

namespace hc {

namespace {

[[noreturn]] void unavailable() {
  throw StateError("no Bluetooth printer is available on this computer");
}

}  // namespace

QCoro::Task<bool> DesktopBluetoothPrinterChannel::isConnected() {
  co_return false;
}

QCoro::Task<> DesktopBluetoothPrinterChannel::writeBytes(QByteArray) {
  // The co_return after the throwing call makes this a coroutine, so the error travels in the task
  // and appears at co_await.
  unavailable();
  co_return;
}

QCoro::Task<> DesktopBluetoothPrinterChannel::printLine(QString, int, int) {
  unavailable();
  co_return;
}

QCoro::Task<> DesktopBluetoothPrinterChannel::printLeftRight(QString, QString, int) {
  unavailable();
  co_return;
}

QCoro::Task<> DesktopBluetoothPrinterChannel::printQrCode(QString, int, int, int) {
  unavailable();
  co_return;
}

QCoro::Task<> DesktopBluetoothPrinterChannel::newLine() {
  unavailable();
  co_return;
}

QCoro::Task<> DesktopBluetoothPrinterChannel::paperCut() {
  unavailable();
  co_return;
}

QCoro::Task<> DesktopBluetoothPrinterChannel::endJob() {
  co_return;
}

}  // namespace hc
