/*
 * Picks one working printer out of several and passes a whole job to it. isConnected() asks the
 * channels in order and stores the first that answers true. The printing operations go to that
 * stored channel through chosen(), so they throw StateError unless the latest isConnected() found
 * one. The choice outlasts endJob() and changes with the next isConnected().
 */
#include "core/print/thermal_printer_channel.h"

#include "core/errors.h"

namespace hc {

FirstConnectedPrinterChannel::FirstConnectedPrinterChannel(
    std::vector<std::shared_ptr<ThermalPrinterChannel>> channels)
    : channels_(std::move(channels)) {}

QCoro::Task<bool> FirstConnectedPrinterChannel::isConnected() {
  // Dropped before the first await, so a round without an answer leaves nothing chosen from an
  // earlier job.
  chosen_.reset();
  for (const auto& channel : channels_) {
    if (co_await channel->isConnected()) {
      chosen_ = channel;
      co_return true;
    }
  }
  co_return false;
}

ThermalPrinterChannel& FirstConnectedPrinterChannel::chosen() const {
  if (!chosen_) throw StateError("no thermal printer is connected");
  return *chosen_;
}

QCoro::Task<> FirstConnectedPrinterChannel::writeBytes(QByteArray bytes) {
  co_await chosen().writeBytes(std::move(bytes));
}

QCoro::Task<> FirstConnectedPrinterChannel::printLine(QString text, int size, int align) {
  co_await chosen().printLine(std::move(text), size, align);
}

QCoro::Task<> FirstConnectedPrinterChannel::printLeftRight(QString left, QString right, int size) {
  co_await chosen().printLeftRight(std::move(left), std::move(right), size);
}

QCoro::Task<> FirstConnectedPrinterChannel::printQrCode(QString data, int width, int height,
                                                        int align) {
  co_await chosen().printQrCode(std::move(data), width, height, align);
}

QCoro::Task<> FirstConnectedPrinterChannel::newLine() {
  co_await chosen().newLine();
}

QCoro::Task<> FirstConnectedPrinterChannel::paperCut() {
  co_await chosen().paperCut();
}

QCoro::Task<> FirstConnectedPrinterChannel::endJob() {
  // Without a choice there is no job to end, so this returns quietly where chosen() would throw.
  if (chosen_) co_await chosen_->endJob();
}

}  // namespace hc
