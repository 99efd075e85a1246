#pragma once
// One HTTP exchange over the platform's network stack, with the three
// time-outs of its own (the platform's single transfer time-out is not the
// same), redirects not followed and the certificate check for certificates the
// platform rejects.

#include "core/clock.h"
#include "core/network/api_request.h"
#include "core/network/certificate_pin.h"

#include <QNetworkAccessManager>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace hc {

struct HttpExchange;

class HttpTransport : public QObject {
  Q_OBJECT
 public:
  // `check` is consulted only for certificates the platform rejected; without
  // one such certificates fail the request.
  HttpTransport(Clock& clock, CertificateCheck check, QObject* parent = nullptr);

  // Sends `request` with its time-outs. Gives the reply when its status is in
  // 200-299; otherwise throws ApiClientError (badResponse with status, body and
  // headers for any other status, a redirect included).
  // A reply past request.maxReplyBytes fails with replyTooLarge. After close()
  // fails with cancelled at once.
  QCoro::Task<ApiReply> perform(PreparedRequest request);

  // Aborts every exchange in flight, each of which then fails with cancelled,
  // and refuses later ones. The exchanges' timers are cancelled here and none
  // is armed again, so the clock may go before the exchanges have ended (a
  // reply already complete may still resume its caller later).
  void close();

 private:
  Clock& clock_;
  // The exchanges started and not yet ended (expired ones are pruned).
  std::vector<std::weak_ptr<HttpExchange>> exchanges_;
  CertificateCheck check_;
  QNetworkAccessManager manager_;
  bool closed_ = false;
};

// The reply body as the client hands it on: JSON when it parses, else the text,
// null when empty.
Json decodeReplyBody(const QByteArray& bytes);

}  // namespace hc
