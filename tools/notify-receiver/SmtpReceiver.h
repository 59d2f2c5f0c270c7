// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/notify-receiver/SelfSignedCertificate.h"

// A real SMTP server for tests and the demo: Debian's aiosmtpd, run by smtp_receiver.py
// in a child process on 127.0.0.1, recording every message it accepts into a directory.
namespace velkor::receiver {

enum class SmtpSecurity {
  Plain,     // no TLS offered at all (AUTH offered in the clear)
  StartTls,  // STARTTLS required before anything else
  Tls,       // TLS from the first byte (SMTPS)
};

struct SmtpReceiverConfig {
  SmtpSecurity security = SmtpSecurity::StartTls;
  std::string user;  // empty: no AUTH
  std::string password;
  std::string mechanisms;           // e.g. "PLAIN" or "LOGIN"; empty: both
  std::filesystem::path directory;  // the certificate and the recorded mail go here
  int port = 0;                     // 0: an ephemeral port
};

// One message as the server recorded it; the decoded parts come from Python's mail parser.
struct ReceivedMail {
  std::string raw;       // the DATA bytes
  std::string mailFrom;  // the envelope sender
  std::vector<std::string> recipients;
  std::string subject;  // decoded
  std::string body;     // decoded
  std::string auth;     // "MECHANISM user", empty without AUTH
  bool tls = false;     // the message came over TLS
  std::string defects;  // the parser's complaints, empty for a well-formed message
};

class SmtpReceiver {
 public:
  explicit SmtpReceiver(SmtpReceiverConfig config);
  ~SmtpReceiver();  // stops the server
  SmtpReceiver(const SmtpReceiver&) = delete;
  SmtpReceiver& operator=(const SmtpReceiver&) = delete;

  // Whether the machine has what the server needs (python3 with aiosmtpd).
  [[nodiscard]] static bool Installed();

  // Makes the certificate, starts the server and waits (at most timeout) until it listens.
  [[nodiscard]] bool Start(std::string* error = nullptr, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  [[nodiscard]] int port() const { return m_port; }
  // smtp://127.0.0.1:port, or smtps:// for Tls.
  [[nodiscard]] std::string Url() const;
  // The PEM file a client must trust.
  [[nodiscard]] const std::filesystem::path& certificateFile() const { return m_certificate.certificate; }

  [[nodiscard]] bool WaitForMail(std::size_t count, std::chrono::milliseconds timeout) const;
  [[nodiscard]] std::vector<ReceivedMail> Mail() const;
  // Every AUTH the server answered, as "MECHANISM user ok|refused".
  [[nodiscard]] std::vector<std::string> AuthAttempts() const;
  [[nodiscard]] bool WaitForAuthAttempts(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  void ReadEvents(int fd);

  SmtpReceiverConfig m_config;
  CertificateFiles m_certificate;
  pid_t m_pid = 0;
  int m_input = -1;  // the child's standard input: closing it ends the child
  int m_port = 0;
  std::thread m_reader;

  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  bool m_ended = false;
  std::vector<std::filesystem::path> m_mailDirectories;
  std::vector<std::string> m_authAttempts;
};

}  // namespace velkor::receiver
