// SPDX-License-Identifier: MIT
#include "notify/MailChannel.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

#include "notify/MailMessage.h"
#include "support/TempDir.h"
#include "tools/notify-receiver/SmtpReceiver.h"

// Mail through a real SMTP server (aiosmtpd) on 127.0.0.1, with a certificate made for
// the test and trusted by the channel alone.
namespace velkor::notify {
namespace {

using namespace std::chrono_literals;
using receiver::SmtpReceiver;
using receiver::SmtpReceiverConfig;
using receiver::SmtpSecurity;
using Outcome = DeliveryResult::Outcome;

// The same account is given to the server as its only valid login and to the channel, except where
// a test passes a different password.
constexpr char kUser[] = "grabber@example.com";
constexpr char kPassword[] = "s3cret-pa55";

class MailChannelTest : public ::testing::Test {
 protected:
  // Starts a server; false (with the test skipped or failed) when it cannot run.
  bool StartServer(SmtpSecurity security, const std::string& mechanisms = "") {
    // A missing server package counts as a failure, not a skip. The caller sees false and returns
    // before using m_server.
    if (!SmtpReceiver::Installed()) {
      ADD_FAILURE() << "python3-aiosmtpd is missing: run scripts/install-deps";
      return false;
    }
    m_server =
        std::make_unique<SmtpReceiver>(SmtpReceiverConfig{security, kUser, kPassword, mechanisms, m_dir.path(), 0});
    std::string error;
    if (!m_server->Start(&error)) {
      ADD_FAILURE() << error;
      return false;
    }
    return true;
  }

  // caInfoFile makes the channel trust the server's test certificate. A channel built without it
  // is expected to refuse the server, as AnUntrustedCertificateIsRefused shows.
  MailChannel Channel(const std::string& password = kPassword, std::vector<std::string> to = {"phone@example.org"}) {
    ChannelOptions options;
    options.connectTimeout = 5s;
    options.totalTimeout = 15s;
    options.caInfoFile = m_server->certificateFile().string();
    return MailChannel(MailAccount{m_server->Url(), kUser, password, std::move(to)}, options);
  }

  testing::TempDir m_dir;
  std::unique_ptr<SmtpReceiver> m_server;
};

// Built once on first use and shared by the tests, so MailBody(Won()) in ExpectWonMail compares
// against the very notification that was sent.
const Notification& Won() {
  static const Notification won = MakeWon(TaskFacts{"A1001", "张三", "12.50", "2024-5-3 12:00:01"}, 183ms);
  return won;
}

// What a mail client makes of the message: the subject and body decoded by Python's own
// mail parser, the envelope, the login, and no complaint about the form.
void ExpectWonMail(const receiver::ReceivedMail& mail, const std::string& mechanism) {
  EXPECT_TRUE(mail.tls);
  EXPECT_EQ(mail.auth, mechanism + " " + kUser);
  EXPECT_EQ(mail.mailFrom, kUser);
  EXPECT_EQ(mail.recipients, std::vector<std::string>{"phone@example.org"});
  EXPECT_EQ(mail.subject, "维柯抢任务：抢到任务 订单号 A1001");
  EXPECT_EQ(mail.body, MailBody(Won()));
  EXPECT_EQ(mail.defects, "");
  // The header must name the recipient on its own CRLF-delimited line, not only in the envelope.
  EXPECT_NE(mail.raw.find("\r\nTo: phone@example.org\r\n"), std::string::npos);
}

TEST_F(MailChannelTest, StartTlsWithLoginDeliversTheMail) {
  if (!StartServer(SmtpSecurity::StartTls, "PLAIN")) return;
  MailChannel channel = Channel();
  const DeliveryResult result = channel.Deliver(Won(), {});
  ASSERT_EQ(result.outcome, Outcome::Delivered) << result.error;
  ASSERT_TRUE(m_server->WaitForMail(1, 5s));
  ExpectWonMail(m_server->Mail().at(0), "PLAIN");
}

TEST_F(MailChannelTest, SmtpsWithLoginDeliversTheMail) {
  if (!StartServer(SmtpSecurity::Tls, "LOGIN")) return;
  MailChannel channel = Channel();
  const DeliveryResult result = channel.Deliver(Won(), {});
  ASSERT_EQ(result.outcome, Outcome::Delivered) << result.error;
  ASSERT_TRUE(m_server->WaitForMail(1, 5s));
  ExpectWonMail(m_server->Mail().at(0), "LOGIN");
}

TEST_F(MailChannelTest, SeveralRecipientsGetOneMail) {
  if (!StartServer(SmtpSecurity::Tls)) return;
  MailChannel channel = Channel(kPassword, {"a@example.org", "b@example.net"});
  // An empty mechanisms string starts the server with its default set of login mechanisms.
  ASSERT_TRUE(channel.Deliver(MakeTest(), {}));
  ASSERT_TRUE(m_server->WaitForMail(1, 5s));
  const receiver::ReceivedMail mail = m_server->Mail().at(0);
  EXPECT_EQ(mail.recipients, (std::vector<std::string>{"a@example.org", "b@example.net"}));
  EXPECT_EQ(mail.subject, "维柯抢任务：测试通知");
}

// A Plain server offers no STARTTLS, so the channel must stop before sending its credentials. The
// 200 ms window checks that no login arrived, and after that wait the mail check needs no further
// delay.
TEST_F(MailChannelTest, AServerWithoutStartTlsNeverSeesTheLoginOrTheMail) {
  if (!StartServer(SmtpSecurity::Plain)) return;
  MailChannel channel = Channel();
  const DeliveryResult result = channel.Deliver(Won(), {});
  EXPECT_EQ(result.outcome, Outcome::Refused);
  EXPECT_NE(result.error.find("STARTTLS"), std::string::npos) << result.error;
  EXPECT_FALSE(m_server->WaitForAuthAttempts(1, 200ms));
  EXPECT_FALSE(m_server->WaitForMail(1, 0ms));
}

TEST_F(MailChannelTest, AWrongPasswordIsRefusedAndNotRetried) {
  if (!StartServer(SmtpSecurity::StartTls)) return;
  MailChannel channel = Channel("wrong");
  const DeliveryResult result = channel.Deliver(Won(), {});
  EXPECT_EQ(result.outcome, Outcome::Refused);
  EXPECT_NE(result.error.find("登录被拒绝"), std::string::npos) << result.error;
  // The error text must not echo the password the channel was given.
  EXPECT_EQ(result.error.find("wrong"), std::string::npos) << "the password never shows";
  ASSERT_TRUE(m_server->WaitForAuthAttempts(1, 5s));
  // The server's record of the first login attempt must say it was refused.
  EXPECT_NE(m_server->AuthAttempts()[0].find("refused"), std::string::npos);
}

TEST_F(MailChannelTest, AnUntrustedCertificateIsRefused) {
  if (!StartServer(SmtpSecurity::Tls)) return;
  // Default ChannelOptions carry no CA file, so the test certificate is untrusted and the refusal
  // has to happen during the handshake, before any login.
  MailChannel channel(MailAccount{m_server->Url(), kUser, kPassword, {"phone@example.org"}}, ChannelOptions{});
  const DeliveryResult result = channel.Deliver(Won(), {});
  EXPECT_EQ(result.outcome, Outcome::Refused) << result.error;
  EXPECT_FALSE(m_server->WaitForAuthAttempts(1, 200ms));
}

TEST(MailChannel, AddressesAndServerUrlsAreChecked) {
  // Commas, semicolons, tabs and spaces all separate recipients, and surrounding blanks are
  // trimmed.
  EXPECT_EQ(ParseRecipients(" a@x.cn, b@y.com;c@z.org\td@w.net "),
            (std::vector<std::string>{"a@x.cn", "b@y.com", "c@z.org", "d@w.net"}));
  for (const char* good : {"a@b", "first.last+tag@example.com", "用户@例子.中国"})
    EXPECT_TRUE(IsMailAddress(good)) << good;
  // The rejected forms include an embedded CRLF with a second command, a comma-joined pair, angle
  // brackets and spaces, so one string can never become extra recipients or commands.
  for (const char* bad : {"", "a", "@b", "a@", "a b@c", "<a@b>", "a@b\r\nRCPT TO:<x@y>", "a@b,c@d"}) {
    EXPECT_FALSE(IsMailAddress(bad)) << bad;
  }
  for (const char* good : {"smtp://mail.example.com", "SMTPS://mail.example.com:465", "smtp://127.0.0.1:2525"}) {
    EXPECT_TRUE(IsMailServerUrl(good)) << good;
  }
  // Only smtp or smtps, in any letter case and with a host, are accepted. A bare host, another
  // scheme, or an empty host all fail.
  for (const char* bad : {"", "mail.example.com", "http://mail.example.com", "smtp://", "smtp:///x", "imap://h"}) {
    EXPECT_FALSE(IsMailServerUrl(bad)) << bad;
  }
}

}  // namespace
}  // namespace velkor::notify
