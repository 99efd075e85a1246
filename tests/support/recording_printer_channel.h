#pragma once
// A thermal printer channel that records what would be printed.
//
//   auto channel = std::make_shared<test::RecordingPrinterChannel>();
//   ThermalPrinterService service(channel, [] { return u"https://h"_s; });
//   ... print ...
//   EXPECT_EQ(channel->calls[0], u"line 3 1 Clinic"_s);

#include "core/print/thermal_printer_channel.h"

#include <QStringList>

#include <stdexcept>

namespace hc::test {

class RecordingPrinterChannel final : public ThermalPrinterChannel {
 public:
  bool connected = true;
  // The operation whose call name starts with this text throws.
  QString failOn;

  // In call order: "bytes <hex>", "line <size> <align> <text>",
  // "pair <size> <left> | <right>", "qr <width>x<height> <align> <data>",
  // "newLine", "cut", "end".
  QStringList calls;
  // Every byte written with writeBytes, in order.
  QByteArray bytes;
  int connectionChecks = 0;

  QCoro::Task<bool> isConnected() override {
    ++connectionChecks;
    co_return connected;
  }
  QCoro::Task<> writeBytes(QByteArray data) override {
    record(QStringLiteral("bytes ") + QString::fromLatin1(data.toHex(' ')));
    bytes += data;
    co_return;
  }
  QCoro::Task<> printLine(QString text, int size, int align) override {
    record(QStringLiteral("line %1 %2 %3").arg(size).arg(align).arg(text));
    co_return;
  }
  QCoro::Task<> printLeftRight(QString left, QString right, int size) override {
    record(QStringLiteral("pair %1 %2 | %3").arg(size).arg(left, right));
    co_return;
  }
  QCoro::Task<> printQrCode(QString data, int width, int height, int align) override {
    record(QStringLiteral("qr %1x%2 %3 %4").arg(width).arg(height).arg(align).arg(data));
    co_return;
  }
  QCoro::Task<> newLine() override {
    record(QStringLiteral("newLine"));
    co_return;
  }
  QCoro::Task<> paperCut() override {
    record(QStringLiteral("cut"));
    co_return;
  }
  QCoro::Task<> endJob() override {
    record(QStringLiteral("end"));
    co_return;
  }

 private:
  void record(const QString& call) {
    if (!failOn.isEmpty() && call.startsWith(failOn))
      throw std::runtime_error("the printer stopped answering");
    calls << call;
  }
};

}  // namespace hc::test
