/*
 * Builds a throwaway EC key and self-signed X.509 certificate with OpenSSL, then carries both into
 * Qt's TLS types as PEM text through memory BIOs. The OpenSSL objects are freed on return or
 * throw; only the Qt objects leave.
 */
#include "support/test_certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace hc::test {

namespace {

// The lambda turns an OpenSSL free function into a stateless deleter type, so the pointer needs no
// deleter argument.
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, decltype([](T* p) { Free(p); })>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// BIO_get_mem_data points into the BIO's own buffer; QByteArray copies it, so the result outlives
// the BIO.
QByteArray drain(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return QByteArray(data, static_cast<qsizetype>(size));
}

}  // namespace

TestCertificate makeSelfSignedCertificate() {
  Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key");
  Owned<X509, X509_free> cert(X509_new());
  check(cert != nullptr, "certificate");
  // X.509 versions count from zero: 2 means v3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24L * 3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365L * 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer equals subject, as a self-signed certificate needs.
  X509_set_issuer_name(cert.get(), name);

  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
  Owned<X509_EXTENSION, X509_EXTENSION_free> san(
      X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1"));
  check(san != nullptr, "subject alternative name");
  // X509_add_ext adds a copy, so san still frees its own.
  X509_add_ext(cert.get(), san.get(), -1);
  // Signing comes last because the signature covers the fields and extension set above.
  check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");

  Owned<BIO, BIO_free_all> certPem(BIO_new(BIO_s_mem()));
  Owned<BIO, BIO_free_all> keyPem(BIO_new(BIO_s_mem()));
  check(PEM_write_bio_X509(certPem.get(), cert.get()) == 1, "certificate PEM");
  check(
      PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
      "key PEM");
  TestCertificate out{QSslCertificate(drain(certPem.get()), QSsl::Pem),
                      QSslKey(drain(keyPem.get()), QSsl::Ec, QSsl::Pem)};
  check(!out.certificate.isNull() && !out.key.isNull(), "Qt import");
  return out;
}

}  // namespace hc::test
