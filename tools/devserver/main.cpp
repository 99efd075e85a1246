// The development server: serves the demo data on 127.0.0.1 so that the
// application can be run by hand without the central server.
//
//   devserver [--port N] [--access-lifetime SECONDS]
//
// HC_REQUEST_SIGNING_KEY is the key the requests must be signed with (the
// application reads the same variable); HC_DEVSERVER_PASSWORD is the demo
// users' password. Either one that is not set is made up at random for this
// run and printed.

#include "dev_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>

namespace {

QString randomText(int length) {
  static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
  QString out;
  for (int i = 0; i < length; ++i)
    out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
  return out;
}

void say(const QString& line) {
  std::fprintf(stdout, "%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("devserver"));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Development server with demo data on 127.0.0.1"));
  parser.addHelpOption();
  QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port (0: any free port)."),
                                QStringLiteral("port"), QStringLiteral("0"));
  QCommandLineOption lifetimeOption(QStringLiteral("access-lifetime"),
                                    QStringLiteral("Seconds an access token stays valid."),
                                    QStringLiteral("seconds"), QStringLiteral("900"));
  parser.addOption(portOption);
  parser.addOption(lifetimeOption);
  parser.process(app);

  hc::devserver::DevServerOptions options;
  bool ok = true;
  options.port = static_cast<quint16>(parser.value(portOption).toUInt(&ok));
  if (!ok) parser.showHelp(2);
  options.accessLifetime = std::chrono::seconds(parser.value(lifetimeOption).toLongLong(&ok));
  if (!ok || options.accessLifetime.count() <= 0) parser.showHelp(2);

  options.signingKey = qgetenv("HC_REQUEST_SIGNING_KEY");
  const bool madeUpKey = options.signingKey.isEmpty();
  if (madeUpKey) options.signingKey = randomText(41).toLatin1();
  options.password = qEnvironmentVariable("HC_DEVSERVER_PASSWORD");
  if (options.password.isEmpty()) options.password = randomText(10);

  hc::devserver::DevServer server(options);
  if (!server.listening()) {
    std::fprintf(stderr, "devserver: cannot listen on 127.0.0.1:%u\n", unsigned(options.port));
    return 1;
  }
  QObject::connect(&server, &hc::devserver::DevServer::requestLogged, &app, &say);

  say(QStringLiteral("Development server listening on %1").arg(server.baseUrl()));
  if (madeUpKey)
    say(QStringLiteral("Request-signing key for this run (HC_REQUEST_SIGNING_KEY): %1")
            .arg(QString::fromLatin1(options.signingKey)));
  say(QStringLiteral("Demo facility: %1")
          .arg(QString::fromStdString(
              hc::devserver::DevServer::demoFacility()["name"].get<std::string>())));
  QStringList names;
  for (const auto& user : server.users()) names << user.username;
  say(QStringLiteral("Demo users (one per role): %1").arg(names.join(QStringLiteral(", "))));
  say(QStringLiteral("Demo password: %1").arg(options.password));
  return app.exec();
}
