#pragma once
// Raw HTTP and UDP exchanges with a hub on loopback, for the hub tests.

#include "core/json.h"
#include "support/await.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QUdpSocket>

#include <optional>

namespace hc::test {

struct RawReply {
  int status = 0;
  QByteArray head;  // status line and headers
  QByteArray body;
  bool closed = false;

  Json json() const { return tryParseJson(body.toStdString()).value_or(Json()); }
  bool hasHeaderLine(QByteArrayView line) const { return head.contains(line); }
};

// Sends `request` as it stands and reads until the hub closes the connection.
inline RawReply rawExchange(quint16 port, const QByteArray& request) {
  QTcpSocket socket;
  RawReply reply;
  QByteArray received;
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
  QObject::connect(&socket, &QTcpSocket::disconnected, [&] { reply.closed = true; });
  QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
  socket.connectToHost(QHostAddress::LocalHost, port);
  waitUntil([&] { return reply.closed; });
  received += socket.readAll();
  const qsizetype end = received.indexOf("\r\n\r\n");
  if (end < 0) return reply;
  reply.head = received.left(end);
  reply.body = received.mid(end + 4);
  const QList<QByteArray> statusLine = reply.head.split('\n').front().split(' ');
  if (statusLine.size() >= 2) reply.status = statusLine[1].toInt();
  return reply;
}

inline QByteArray httpRequest(const QByteArray& method, const QByteArray& path,
                              const QByteArray& token = {}, const QByteArray& body = {}) {
  QByteArray r = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (!token.isEmpty()) r += "X-Local-Token: " + token + "\r\n";
  if (!body.isEmpty() || method == "POST") {
    r += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\n";
  }
  return r + "\r\n" + body;
}

// Sends one datagram from a fresh socket on `from` and returns what comes back
// to it within `wait` (none when nothing does).
inline std::optional<QByteArray> udpExchange(quint16 port, const QByteArray& datagram,
                                             std::chrono::milliseconds wait,
                                             const QHostAddress& from = QHostAddress::LocalHost) {
  QUdpSocket socket;
  if (!socket.bind(from, 0)) return std::nullopt;
  socket.writeDatagram(datagram, QHostAddress::LocalHost, port);
  if (!waitUntil([&] { return socket.hasPendingDatagrams(); }, wait)) return std::nullopt;
  QByteArray answer(static_cast<qsizetype>(socket.pendingDatagramSize()), Qt::Uninitialized);
  socket.readDatagram(answer.data(), answer.size());
  return answer;
}

}  // namespace hc::test
