/*
 * Sends receipt jobs to a network printer over one TCP socket per job. A job starts with
 * isConnected, which looks up the address and connects; the print operations then queue bytes in
 * the socket, and endJob waits for them to leave and closes it. SocketWait turns socket signals
 * and a time-out into something a coroutine can await. Since another isConnected can replace the
 * socket during a wait, the coroutines compare socket_ with their own pointer before going on.
 */
#include "core/print/lan_printer_channel.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/print/esc_pos.h"
#include "core/print/pos_printer_address.h"

#include <coroutine>

namespace hc {

namespace {

// Waits until one of the given signals of `socket` fires or `timeout`
// passes, and resumes from the event loop (never inside the socket's own
// signal):
//
//   SocketWait wait(clock, socket, timeout, &QAbstractSocket::connected);
//   co_await wait.finished();
class SocketWait {
 public:
  // The connections belong to context_, so they end with this object. Signals emitted earlier are
  // not seen, which is why callers check the socket's state before waiting.
  template <typename... Signals>
  SocketWait(Clock& clock, QAbstractSocket* socket, std::chrono::milliseconds timeout,
             Signals... signals)
      : clock_(clock), socket_(socket), timeout_(timeout) {
    (QObject::connect(socket, signals, &context_, [this] { finish(false); }), ...);
  }
  ~SocketWait() { clock_.cancel(timer_); }
  SocketWait(const SocketWait&) = delete;
  SocketWait& operator=(const SocketWait&) = delete;

  struct Awaiter {
    SocketWait* wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { wait->start(handle); }
    void await_resume() const noexcept {}
  };
  Awaiter finished() { return Awaiter{this}; }

  bool timedOut() const { return timedOut_; }

 private:
  void start(std::coroutine_handle<> handle) {
    handle_ = handle;
    timer_ = clock_.schedule(timeout_, &context_, [this] { finish(true); });
  }

  void finish(bool timedOut) {
    // The first of signal and time-out wins. A second resume of the same coroutine would be
    // undefined behaviour.
    if (done_ || !handle_) return;
    done_ = true;
    timedOut_ = timedOut;
    clock_.cancel(timer_);
    QObject::disconnect(socket_, nullptr, &context_, nullptr);
    // Queued on context_, so the resume is dropped if this object is destroyed first.
    QMetaObject::invokeMethod(
        &context_, [handle = handle_] { handle.resume(); }, Qt::QueuedConnection);
  }

  Clock& clock_;
  QAbstractSocket* socket_;
  std::chrono::milliseconds timeout_;
  QObject context_;
  Clock::TimerId timer_ = 0;
  std::coroutine_handle<> handle_;
  bool done_ = false;
  bool timedOut_ = false;
};

}  // namespace

LanPrinterChannel::LanPrinterChannel(std::shared_ptr<SecureStorage> storage, quint16 port,
                                     Clock& clock, std::chrono::milliseconds connectTimeout)
    : storage_(std::move(storage)), port_(port), clock_(clock), connectTimeout_(connectTimeout) {}

LanPrinterChannel::~LanPrinterChannel() {
  dropSocket();
}

void LanPrinterChannel::dropSocket() {
  if (!socket_) return;
  socket_->abort();
  // Releasing empties socket_, which tells a waiting coroutine that its socket is gone.
  // deleteLater allows the drop while the socket's own code is still on the stack.
  socket_.release()->deleteLater();
}

QCoro::Task<bool> LanPrinterChannel::isConnected() {
  dropSocket();
  std::optional<QString> address;
  try {
    address = co_await loadPosPrinterIp(*storage_);
  } catch (...) {
    logWarning(QStringLiteral("Could not read the receipt printer's address"),
               std::current_exception());
  }
  if (!address) co_return false;

  socket_ = std::make_unique<QTcpSocket>();
  QTcpSocket* socket = socket_.get();
  socket->connectToHost(*address, port_);
  if (socket->state() != QAbstractSocket::ConnectedState) {
    SocketWait wait(clock_, socket, connectTimeout_, &QAbstractSocket::connected,
                    &QAbstractSocket::errorOccurred);
    co_await wait.finished();
  }
  // The pointer comparison comes first, so a socket that was replaced during the wait is not
  // touched.
  if (socket_.get() == socket && socket->state() == QAbstractSocket::ConnectedState) co_return true;
  if (socket_.get() == socket) dropSocket();
  co_return false;
}

QCoro::Task<> LanPrinterChannel::send(QByteArray bytes) {
  if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState)
    throw SocketError("the receipt printer is not connected");
  // write() only fills the socket's buffer; the event loop sends it later, so success here does
  // not mean the printer has the bytes.
  if (socket_->write(bytes) != bytes.size())
    throw SocketError("the receipt printer did not take the data: " +
                      socket_->errorString().toStdString());
  co_return;
}

QCoro::Task<> LanPrinterChannel::writeBytes(QByteArray bytes) {
  co_await send(std::move(bytes));
}

QCoro::Task<> LanPrinterChannel::printLine(QString text, int size, int align) {
  co_await send(escPosTextLine(text, size, align));
}

QCoro::Task<> LanPrinterChannel::printLeftRight(QString left, QString right, int size) {
  co_await send(escPosLeftRight(left, right, size));
}

QCoro::Task<> LanPrinterChannel::printQrCode(QString data, int width, int /*height*/, int align) {
  co_await send(escPosQrCode(data, width, align));
}

QCoro::Task<> LanPrinterChannel::newLine() {
  co_await send(QByteArray(1, esc_pos::LF));
}

QCoro::Task<> LanPrinterChannel::paperCut() {
  co_await send(esc_pos::feedAndCut);
}

QCoro::Task<> LanPrinterChannel::endJob() {
  // After a failed isConnected there is no socket, and ending the job does nothing.
  if (!socket_) co_return;
  QTcpSocket* socket = socket_.get();
  // bytesWritten can report just part of the buffer, hence the loop. Each round starts a new
  // time-out, so the ten seconds limit a silence, not the whole job.
  while (socket_.get() == socket && socket->state() == QAbstractSocket::ConnectedState &&
         socket->bytesToWrite() > 0) {
    SocketWait wait(clock_, socket, kWriteTimeout, &QIODevice::bytesWritten,
                    &QAbstractSocket::errorOccurred, &QAbstractSocket::disconnected);
    co_await wait.finished();
    if (wait.timedOut()) break;
  }
  if (socket_.get() != socket) co_return;
  // Taken before disconnecting, which changes the state this test reads.
  const bool sent =
      socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() == 0;
  if (sent) {
    socket->disconnectFromHost();
    // The close may finish at once, and a wait begun after that would miss the signal. A time-out
    // here is no error, as the bytes have already gone.
    if (socket->state() != QAbstractSocket::UnconnectedState) {
      SocketWait wait(clock_, socket, kWriteTimeout, &QAbstractSocket::disconnected,
                      &QAbstractSocket::errorOccurred);
      co_await wait.finished();
    }
  }
  // Dropped before the throw, so a failed job leaves no socket behind.
  if (socket_.get() == socket) dropSocket();
  if (!sent) throw SocketError("the receipt printer closed the connection before the job was sent");
}

}  // namespace hc
