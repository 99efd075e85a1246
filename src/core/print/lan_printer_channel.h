#pragma once
// A thermal printer on the local network: raw ESC/POS over TCP to port 9100
// of the address stored under "pos_lan_ip".

#include "core/clock.h"
#include "core/print/thermal_printer_channel.h"

#include <QPointer>
#include <QTcpSocket>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace hc {

class SecureStorage;

inline constexpr quint16 kRawPrintPort = 9100;

class LanPrinterChannel final : public ThermalPrinterChannel {
 public:
  static constexpr std::chrono::milliseconds kConnectTimeout{3000};
  static constexpr std::chrono::milliseconds kWriteTimeout{10000};

  // Reads the address from `storage` at each isConnected(); `port` is the
  // printer's raw port (9100; tests give a loopback listener's). The connect
  // and write time-outs run on `clock`.
  explicit LanPrinterChannel(std::shared_ptr<SecureStorage> storage, quint16 port = kRawPrintPort,
                             Clock& clock = appClock(),
                             std::chrono::milliseconds connectTimeout = kConnectTimeout);
  ~LanPrinterChannel() override;

  // Connects to the stored address (a connection left from an unfinished job
  // is closed first). False when no address is stored, the storage fails or
  // the printer does not accept the connection in time.
  QCoro::Task<bool> isConnected() override;
  QCoro::Task<> writeBytes(QByteArray bytes) override;
  QCoro::Task<> printLine(QString text, int size, int align) override;
  QCoro::Task<> printLeftRight(QString left, QString right, int size) override;
  QCoro::Task<> printQrCode(QString data, int width, int height, int align) override;
  QCoro::Task<> newLine() override;
  QCoro::Task<> paperCut() override;
  // Waits until every byte has been handed to the network, then closes the
  // connection.
  QCoro::Task<> endJob() override;

 private:
  // Throws SocketError when not connected or when the bytes cannot be sent.
  QCoro::Task<> send(QByteArray bytes);
  void dropSocket();

  std::shared_ptr<SecureStorage> storage_;
  quint16 port_;
  Clock& clock_;
  std::chrono::milliseconds connectTimeout_;
  std::unique_ptr<QTcpSocket> socket_;
};

}  // namespace hc
