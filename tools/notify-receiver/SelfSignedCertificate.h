// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace velkor::receiver {

// A self-signed certificate for 127.0.0.1 (and "localhost"), made afresh, valid for a
// day: the key and the certificate as PEM files in directory. Test and demo use only.
struct CertificateFiles {
  std::filesystem::path certificate;  // also the CA file a client trusts
  std::filesystem::path key;
};

[[nodiscard]] bool WriteSelfSignedCertificate(const std::filesystem::path& directory, CertificateFiles& files,
                                              std::string* error = nullptr);

}  // namespace velkor::receiver
