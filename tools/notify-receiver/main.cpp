// SPDX-License-Identifier: MIT
// velkor-notify-receiver: a webhook endpoint and an SMTP server on 127.0.0.1 that print
// what the notifier sends them, for trying the notifications out without a real service.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "tools/notify-receiver/SmtpReceiver.h"
#include "tools/notify-receiver/WebhookReceiver.h"

namespace {

using namespace velkor::receiver;

void Usage() {
  std::fprintf(stderr,
               "usage: velkor-notify-receiver [--webhook-port N] [--smtp-port N] [--smtp-security plain|starttls|tls]\n"
               "                              [--user NAME --password WORD] [--directory DIR]\n"
               "Serves a webhook at http://127.0.0.1:N/hook (default 18090) and SMTP (default 18025, STARTTLS)\n"
               "and prints every notification that arrives; the mail and a self-signed certificate (for the\n"
               "client to trust) are kept in DIR (default: a new directory under /tmp). Ctrl+C ends it.\n");
}

}  // namespace

int main(int argc, char* argv[]) {
  int webhookPort = 18090;
  SmtpReceiverConfig smtp;
  smtp.port = 18025;
  // Every option takes a value. A last option with no value, an unknown option or an unknown
  // security word prints the usage and exits with 2.
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (value == nullptr) {
      Usage();
      return 2;
    }
    ++i;
    if (option == "--webhook-port") {
      // atoi gives 0 for non-numeric text, which means an ephemeral port.
      webhookPort = std::atoi(value);
    } else if (option == "--smtp-port") {
      smtp.port = std::atoi(value);
    } else if (option == "--smtp-security") {
      const std::string security = value;
      if (security == "plain") {
        smtp.security = SmtpSecurity::Plain;
      } else if (security == "tls") {
        smtp.security = SmtpSecurity::Tls;
      } else if (security == "starttls") {
        smtp.security = SmtpSecurity::StartTls;
      } else {
        Usage();
        return 2;
      }
    } else if (option == "--user") {
      smtp.user = value;
    } else if (option == "--password") {
      smtp.password = value;
    } else if (option == "--directory") {
      smtp.directory = value;
    } else {
      Usage();
      return 2;
    }
  }
  if (smtp.directory.empty()) {
    // mkdtemp replaces XXXXXX in place, so the string must be writable, and it creates the
    // directory with mode 0700.
    std::string pattern = (std::filesystem::temp_directory_path() / "velkor-notify-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    smtp.directory = pattern;
  }

  // Ctrl+C and SIGTERM are taken by sigwait below, not by every thread.
  sigset_t stopSignals;
  // This must come before either receiver starts, because new threads inherit the blocked mask.
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  WebhookReceiver webhook;
  if (!webhook.Start(webhookPort)) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", webhookPort);
    return 1;
  }
  SmtpReceiver mail(smtp);
  std::string error;
  if (!mail.Start(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Flushed at once because stdout may be a pipe, where output is fully buffered.
  std::printf("webhook: %s\nmail:    %s (certificate %s)\nrecorded mail in %s\n", webhook.Url().c_str(),
              mail.Url().c_str(), mail.certificateFile().c_str(), smtp.directory.c_str());
  std::fflush(stdout);

  std::atomic<bool> done{false};
  // Both waits time out after 250 ms, so done is noticed within about half a second.
  std::thread printer([&] {
    std::size_t requests = 0;
    std::size_t letters = 0;
    while (!done) {
      // requests and letters count what has already been printed; each wait is for one more than
      // that.
      if (webhook.WaitForRequests(requests + 1, std::chrono::milliseconds(250))) {
        const auto all = webhook.Requests();
        for (; requests < all.size(); ++requests) {
          std::printf("webhook %s %s\n  %s\n", all[requests].method.c_str(), all[requests].target.c_str(),
                      all[requests].body.c_str());
        }
      }
      if (mail.WaitForMail(letters + 1, std::chrono::milliseconds(250))) {
        const auto all = mail.Mail();
        for (; letters < all.size(); ++letters) {
          // Only the first recipient is printed, and the auth text follows a comma when present.
          std::printf("mail to %s (%s%s)\n  %s\n  %s\n",
                      all[letters].recipients.empty() ? "" : all[letters].recipients[0].c_str(),
                      all[letters].tls ? "TLS" : "plain",
                      all[letters].auth.empty() ? "" : (", " + all[letters].auth).c_str(), all[letters].subject.c_str(),
                      all[letters].body.c_str());
        }
      }
      std::fflush(stdout);
    }
  });
  int signal = 0;
  // Blocks until SIGINT or SIGTERM arrives. After the printer joins, the mail receiver and then
  // the webhook are destroyed, which stops the server and its child.
  sigwait(&stopSignals, &signal);
  done = true;
  printer.join();
  return 0;
}
