// Receipts and labels through the thermal printer service: the receipt's
// layout and the label streams on a recording channel, and both arriving
// whole at a printer on the local network (a loopback listener on 9100's
// stead).

#include "core/print/thermal_printer_service.h"

#include "core/edition_profile.h"
#include "core/print/bluetooth_printer_channel.h"
#include "core/print/esc_pos.h"
#include "core/print/lan_printer_channel.h"
#include "core/print/pos_printer_address.h"
#include "support/await.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"
#include "support/recording_printer_channel.h"

#include <QTcpServer>
#include <QTcpSocket>

#include "core/errors.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::await;
using test::waitUntil;

// Handed to the service as a function; the receipt's QR code holds this base followed by /verify/
// and the receipt number.
QString serverBase() {
  return u"https://clinic.example"_s;
}

// Members are built in the order they are declared, so the channel has to stand before the service
// that takes it. The test keeps its own pointer to the channel to steer it and to read back its
// calls.
class ThermalPrinterServiceTest : public ::testing::Test {
 protected:
  std::shared_ptr<test::RecordingPrinterChannel> channel =
      std::make_shared<test::RecordingPrinterChannel>();
  ThermalPrinterService service{channel, &serverBase};
  test::LogCapture log;
  test::ScopedCrashReporter crashes;
};

TEST_F(ThermalPrinterServiceTest, ReceiptLayout) {
  await(service.printReceipt(u"City Clinic"_s, u"2026-01-15 09:00"_s, u"RC-7"_s, u"Amal Saleh"_s,
                             1500));
  const QString equals(32, u'=');
  const QString dashes(32, u'-');
  // The channel writes down each call as text: a line as size, alignment and text, a pair as size
  // and its two texts. The rules are 32 signs long, the same width to which escPosLeftRight fills
  // a pair. The closing "end" belongs to the layout too, since it finishes the connection.
  EXPECT_EQ(channel->calls,
            (QStringList{
                u"line 3 1 City Clinic"_s, u"line 0 1 "_s + equals, u"line 1 0 Receipt No: RC-7"_s,
                u"line 1 0 Date: 2026-01-15 09:00"_s, u"line 1 0 Patient: Amal Saleh"_s,
                u"line 0 1 "_s + dashes, u"pair 1 Medical Services | 1500.0 YER"_s,
                u"line 0 1 "_s + dashes, u"pair 2 TOTAL | 1500.0 YER"_s, u"line 0 1 "_s + equals,
                u"line 1 1 Thank you for your visit!"_s, u"line 0 1 "_s + editionTitleLine(),
                u"qr 200x200 1 https://clinic.example/verify/RC-7"_s, u"newLine"_s, u"newLine"_s,
                u"cut"_s, u"end"_s}));
}

// A whole amount keeps one decimal, so 1500 prints as 1500.0, and 0.1 prints in its short form
// without the rounding digits of a binary fraction.
TEST_F(ThermalPrinterServiceTest, AmountsAreWrittenAsRealNumbers) {
  EXPECT_EQ(receiptAmount(1500), u"1500.0 YER"_s);
  EXPECT_EQ(receiptAmount(1500.5), u"1500.5 YER"_s);
  EXPECT_EQ(receiptAmount(0.1), u"0.1 YER"_s);
}

// The connection is checked before anything is sent, so the call list stays empty. The receipt
// just completes while the label answers false; each leaves one warning.
TEST_F(ThermalPrinterServiceTest, NotConnectedPrintsNothing) {
  channel->connected = false;
  await(service.printReceipt(u"T"_s, u"D"_s, u"1"_s, u"P"_s, 1));
  EXPECT_FALSE(await(service.printEscPos(parseJson("{}"))));
  EXPECT_TRUE(channel->calls.isEmpty());
  EXPECT_EQ(log.messages(LogLevel::warning),
            (QStringList{u"Printer not connected."_s, u"Printer not connected."_s}));
}

TEST_F(ThermalPrinterServiceTest, FailuresAreReportedNotThrown) {
  // failOn names the kind of call that fails. Here the receipt breaks off at its first pair, after
  // the heading lines have gone out.
  channel->failOn = u"pair"_s;
  await(service.printReceipt(u"T"_s, u"D"_s, u"1"_s, u"P"_s, 1));
  EXPECT_TRUE(log.contains(LogLevel::error, u"Printing failed"_s));
  EXPECT_EQ(channel->calls.last(), u"end"_s) << "a failed job still ends its connection";

  channel->calls.clear();
  // The payload has no lines, but its QR code is sent between head and tail, so the job fails
  // halfway through and the answer is false.
  channel->failOn = u"qr"_s;
  EXPECT_FALSE(await(service.printEscPos(parseJson(R"({"qr_data": "Q"})"))));
  EXPECT_TRUE(log.contains(LogLevel::error, u"ESC/POS Stream failed"_s));

  channel->failOn.clear();
  // A payload that cannot be read takes the same path as a failing channel: it is logged and
  // answered with false, not thrown. The count is 2 because the log still holds the failure before
  // it.
  EXPECT_FALSE(await(service.printEscPos(parseJson(R"({"lines": 3})"))));
  EXPECT_EQ(log.messages(LogLevel::error).count(u"ESC/POS Stream failed"_s), 2);
}

TEST_F(ThermalPrinterServiceTest, LabelStreamWithQrCode) {
  EXPECT_TRUE(await(service.printEscPos(
      parseJson(R"({"lines": [{"text": "X", "size": 2, "align": 1}], "qr_data": "LBL-1"})"))));
  // Three sends in a fixed order: the head up to the centring command, the code drawn by the
  // channel itself, then feeds and cut. Sending the tail earlier would cut the label before its
  // code.
  EXPECT_EQ(channel->calls,
            (QStringList{u"bytes 1b 40 1b 61 01 1d 21 11 58 0a 1b 61 01"_s, u"qr 200x200 1 LBL-1"_s,
                         u"bytes 0a 0a 0a 1d 56 42 00"_s, u"end"_s}));
}

// A printer on the local network: keeps what each connection sent once it closed.
class RawPrintListener : public QTcpServer {
 public:
  RawPrintListener() {
    // Port 0 lets the system pick a free port, which the tests read back through serverPort().
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
      // One newConnection signal may stand for several waiting connections, so the loop takes them
      // until none is left.
      while (QTcpSocket* socket = nextPendingConnection()) {
        // Each connection has its own buffer, shared by both handlers, so it lives as long as they
        // do and jobs cannot mix.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket,
                [socket, buffer] { *buffer += socket->readAll(); });
        // Bytes may still be waiting when the connection closes, so they are read before the job
        // is stored. A job therefore appears in the list only once it is complete.
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket, buffer] {
          *buffer += socket->readAll();
          jobs.push_back(*buffer);
          // The socket is still emitting this signal, so it must not be deleted on the spot.
          socket->deleteLater();
        });
      }
    });
  }
  std::vector<QByteArray> jobs;
};

class LanPrinterTest : public ::testing::Test {
 protected:
  // The constructor's body runs after all members are built, so storage is ready here even though
  // it is declared below. The blanks around the address make every test that connects depend on
  // their being trimmed.
  LanPrinterTest() { storage->values.insert(kPosPrinterAddressKey, u" 127.0.0.1 "_s); }
  // Takes the port as an argument so that the channel reaches the test's listener instead of 9100.
  std::shared_ptr<LanPrinterChannel> lanChannel(quint16 port) {
    return std::make_shared<LanPrinterChannel>(storage, port);
  }

  RawPrintListener printer;
  std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
  test::LogCapture log;
  test::ScopedCrashReporter crashes;
};

TEST_F(LanPrinterTest, ReceiptArrivesWhole) {
  ThermalPrinterService service(lanChannel(printer.serverPort()), &serverBase);
  await(service.printReceipt(u"City Clinic"_s, u"2026-01-15"_s, u"RC-7"_s, u"Amal"_s, 1500));
  // The listener stores the job when it sees the connection close, which may be after the print
  // call has completed, hence the wait.
  ASSERT_TRUE(waitUntil([&] { return printer.jobs.size() == 1; }));

  // Built with the same encoders whose bytes the ESC/POS tests pin down, in the order of the
  // receipt layout. The two newLine calls arrive as two line feeds and the cut as 1D564200.
  const QByteArray expected =
      escPosTextLine(u"City Clinic"_s, 3, 1) + escPosTextLine(QString(32, u'='), 0, 1) +
      escPosTextLine(u"Receipt No: RC-7"_s, 1, 0) + escPosTextLine(u"Date: 2026-01-15"_s, 1, 0) +
      escPosTextLine(u"Patient: Amal"_s, 1, 0) + escPosTextLine(QString(32, u'-'), 0, 1) +
      escPosLeftRight(u"Medical Services"_s, u"1500.0 YER"_s, 1) +
      escPosTextLine(QString(32, u'-'), 0, 1) + escPosLeftRight(u"TOTAL"_s, u"1500.0 YER"_s, 2) +
      escPosTextLine(QString(32, u'='), 0, 1) +
      escPosTextLine(u"Thank you for your visit!"_s, 1, 1) +
      escPosTextLine(editionTitleLine(), 0, 1) +
      escPosQrCode(u"https://clinic.example/verify/RC-7"_s, 200, 1) + "\n\n" +
      QByteArray::fromHex("1D564200");
  EXPECT_EQ(printer.jobs[0], expected);
  // Compares the start with literal bytes, so a change in the encoder cannot alter both sides at
  // once.
  EXPECT_TRUE(printer.jobs[0].startsWith(QByteArray::fromHex("1B6101 1B2138") + "City Clinic\n"));
  EXPECT_TRUE(log.messages(LogLevel::error).isEmpty());
}

TEST_F(LanPrinterTest, LabelStreamsArriveWholeOneConnectionEach) {
  ThermalPrinterService service(lanChannel(printer.serverPort()), &serverBase);
  EXPECT_TRUE(await(
      service.printEscPos(parseJson(R"({"lines": [{"text": "X", "size": 2, "align": 1}]})"))));

  // A long label: far more than one network write.
  Json lines = Json::array();
  for (int i = 0; i < 3000; ++i)
    lines.push_back(Json{{"text", std::string(100, static_cast<char>('a' + i % 26))}});
  EXPECT_TRUE(await(service.printEscPos(Json{{"lines", lines}})));
  ASSERT_TRUE(waitUntil([&] { return printer.jobs.size() == 2; }));

  EXPECT_EQ(printer.jobs[0], QByteArray::fromHex("1B40 1B6101 1D2111 58 0A 0A0A0A 1D564200"));
  // 2 bytes to initialise, then for each line three commands of 3 bytes, 100 letters and a line
  // feed, then 7 bytes of feeds and cut: 2 + 3000 * 110 + 7 = 330009.
  EXPECT_EQ(printer.jobs[1].size(), 2 + 3000 * (9 + 100 + 1) + 7);
}

TEST_F(LanPrinterTest, NoAddressOrNoPrinterMeansNotConnected) {
  // The probe takes a free port and gives it up when the lambda returns, which leaves a port
  // number with no listener behind it.
  const quint16 closedPort = [] {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
  }();
  EXPECT_FALSE(await(lanChannel(closedPort)->isConnected()));

  // From here on a printer is listening, so the answer depends on the address alone: blank,
  // absent, and then in a storage that cannot be read. The last case must also answer false and
  // not throw.
  storage->values.insert(kPosPrinterAddressKey, u"   "_s);
  EXPECT_FALSE(await(lanChannel(printer.serverPort())->isConnected()));
  storage->values.remove(kPosPrinterAddressKey);
  EXPECT_FALSE(await(lanChannel(printer.serverPort())->isConnected()));
  storage->unavailable = true;
  EXPECT_FALSE(await(lanChannel(printer.serverPort())->isConnected()));

  // Without a LAN printer the service falls back to Bluetooth, which the
  // desktop does not have.
  auto channel = std::make_shared<FirstConnectedPrinterChannel>(
      std::vector<std::shared_ptr<ThermalPrinterChannel>>{
          lanChannel(printer.serverPort()), std::make_shared<DesktopBluetoothPrinterChannel>()});
  // Storage is still unavailable, so the LAN channel is not connected and neither is the Bluetooth
  // one after it. The service then treats the pair like a single unconnected printer.
  ThermalPrinterService service(channel, &serverBase);
  EXPECT_FALSE(await(service.printEscPos(parseJson("{}"))));
  EXPECT_TRUE(log.contains(LogLevel::warning, u"Printer not connected."_s));
  EXPECT_THROW(await(DesktopBluetoothPrinterChannel().writeBytes("x")), StateError);
}

// Trimming happens on saving too, so the stored value itself is free of blanks and loads back
// unchanged.
TEST_F(LanPrinterTest, PrinterAddressIsStoredTrimmed) {
  await(savePosPrinterIp(*storage, u"  192.168.1.100 "_s));
  EXPECT_EQ(storage->values.value(kPosPrinterAddressKey), u"192.168.1.100"_s);
  EXPECT_EQ(await(loadPosPrinterIp(*storage)), std::optional<QString>(u"192.168.1.100"_s));
}

}  // namespace
}  // namespace hc
