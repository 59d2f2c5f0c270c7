// SPDX-License-Identifier: MIT
#include "tools/notify-receiver/SelfSignedCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace velkor::receiver {
namespace {

// Both deleters let unique_ptr free the OpenSSL key and certificate on every return path,
// including each early fail() return below.
struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
  void operator()(X509* cert) const { X509_free(cert); }
};

// The context names the certificate as both issuer and subject, as a self-signed certificate
// needs. The extension is built from its configuration text and appended at the end (position -1).
// The local extension is freed whether or not adding it succeeded.
bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (extension == nullptr) return false;
  const bool added = X509_add_ext(cert, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

// Returns true only when the writer succeeded and fclose did too, so data that fails to flush on
// close still counts as a failure.
template <typename Write>
bool WritePem(const std::filesystem::path& path, mode_t mode, Write write) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  ::chmod(path.c_str(), mode);
  const bool written = write(file);
  return std::fclose(file) == 0 && written;
}

}  // namespace

bool WriteSelfSignedCertificate(const std::filesystem::path& directory, CertificateFiles& files, std::string* error) {
  const auto fail = [&](const char* why) {
    if (error != nullptr) *error = why;
    return false;
  };
  // An EC key on the P-256 curve.
  const std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_EC_gen("P-256"));
  const std::unique_ptr<X509, CertDeleter> cert(X509_new());
  if (!key || !cert) return fail("cannot make a key");
  // Version numbers are zero-based, so 2 means X.509 v3, which the extensions added below need.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Valid from one hour before now to 24 hours after now. For example, a certificate made at 12:00
  // UTC runs from 11:00 to 12:00 the next day, so a client clock up to an hour behind still
  // accepts it.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // The issuer name is the subject name, which makes the certificate self-signed.
  X509_set_issuer_name(cert.get(), name);
  if (!AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
      !AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) {
    return fail("cannot sign the certificate");
  }
  files.certificate = directory / "receiver-cert.pem";
  files.key = directory / "receiver-key.pem";
  // The key is written first, with mode 0600; the certificate gets 0644. The paths in files are
  // set even when a write fails.
  if (!WritePem(files.key, 0600, [&](std::FILE* f) {
        return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
      })) {
    return fail("cannot write the key");
  }
  if (!WritePem(files.certificate, 0644, [&](std::FILE* f) { return PEM_write_X509(f, cert.get()) == 1; })) {
    return fail("cannot write the certificate");
  }
  return true;
}

}  // namespace velkor::receiver
