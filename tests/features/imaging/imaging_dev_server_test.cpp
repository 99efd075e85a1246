// The imaging study against the development server, as ./run.sh serves it to
// a demo doctor: three slices that decode as images, the first reading and
// an answer to a question.

#include "dev_server.h"

#include "core/network/api_client.h"
#include "core/session_manager.h"
#include "features/imaging/state/imaging_study_notifier.h"
#include "support/await.h"
#include "support/fake_secure_storage.h"

#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Runs the real client against the development server: sign in, load the study, ask one question,
// then fetch each slice. Each step needs the one before, and the texts checked come from the
// server's demo data, so changing that data can break this test.
TEST(ImagingDevServerTest, TheDemoStudyShowsThreeSlicesAndAnswers) {
  devserver::DevServer dev{devserver::DevServerOptions{0, test::LoopbackServer::testSigningKey(),
                                                       u"demo-pass"_s, std::chrono::seconds(60)}};
  SessionManager session{std::make_shared<test::FakeSecureStorage>()};
  ApiClientConfig config;
  config.serverAddress = dev.baseUrl();
  // The client signs with the same key the server was given above; with different keys the two
  // would not agree on a signature.
  config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
  config.appVersion = [] { return u"1.0.0+1"_s; };
  config.clockOffset = [] { return qint64{0}; };
  auto client = std::make_shared<ApiClient>(std::move(config), session);
  const ApiReply signIn = test::await(
      client->post(u"token/"_s, Json{{"username", "doctor"}, {"password", "demo-pass"}}));
  // The client shares this session, so the tokens must be saved before the study is loaded.
  test::await(session.saveTokens(textOr(signIn.body["data"], "access"),
                                 textOr(signIn.body["data"], "refresh")));

  ImagingStudyNotifier study(61, client);
  test::await(study.loadImagingStudy());
  const ImagingStudyState& s = study.state();
  EXPECT_FALSE(s.error) << s.error.value_or(QString()).toStdString();
  EXPECT_EQ(textOr(*s.study, "patient_name"), u"Fatima Yahya"_s);
  ASSERT_EQ(s.images.size(), 3);
  ASSERT_EQ(s.messages.size(), 1u);
  EXPECT_TRUE(s.messages[0].text.contains(u"Impression"_s));
  EXPECT_EQ(s.messages[0].suggestions.size(), 3);

  // Sends a suggestion back as the question. The list grows from one message to three: the first
  // reading, the question and the answer, which is why the answer is at index 2.
  test::await(study.askProfessor(s.messages[0].suggestions[0]));
  ASSERT_EQ(study.state().messages.size(), 3u);
  EXPECT_TRUE(study.state().messages[2].text.contains(u"Evans index"_s));

  // A plain network manager, not the API client, so the slices must be readable without the app's
  // own request handling.
  QNetworkAccessManager network;
  for (const QString& address : study.state().images) {
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(address)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // A failed download or undecodable bytes give a null image, whose size is 0 x 0, so the size
    // check covers both.
    const QImage image = QImage::fromData(reply->readAll());
    EXPECT_EQ(image.size(), QSize(384, 384)) << address.toStdString();
    reply->deleteLater();
  }
}

}  // namespace
}  // namespace hc
