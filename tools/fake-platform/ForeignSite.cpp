// SPDX-License-Identifier: MIT
#include "tools/fake-platform/ForeignSite.h"

#include <chrono>

#include "text/IntegerValue.h"
#include "tools/fake-platform/Answer.h"
#include "tools/fake-platform/AsciiText.h"
#include "tools/fake-platform/Misbehaviour.h"
#include "tools/fake-platform/PlatformPages.h"

namespace velkor::fake {

namespace {

// Maps a list path to its area, ignoring case: paipaiList.asp gives 2, youaList.asp gives 3, and
// any other path (the area-1 list or an unknown one) falls back to 1.
int AreaOfListPath(std::string_view path) {
  if (EqualsIgnoreCase(path, "/platform/paipaiList.asp")) return 2;
  if (EqualsIgnoreCase(path, "/platform/youaList.asp")) return 3;
  return 1;
}

// Answers from the step that StepOfRequest finds, so the foreign site only serves the platform's
// own targets. A target that is no step, such as "/index.html" or a GET of the login path, gets
// the 404 page.
Answer ForeignAnswer(const RecordedRequest& record) {
  const std::string path = record.Path();
  const auto step = StepOfRequest(record.method, record.target);
  if (!step) return Answer{404, pages::NotFound(), {}, {}, false};
  switch (*step) {
    case Step::List: {
      const auto at = record.target.find("looklei=");
      // The zone is the integer after "looklei=" (8 characters), and 0 when that field is absent.
      // For example, "/platform/paipaiList.asp?looklei=3" shows the zone-3 decoy of area 2.
      const int zone = at == std::string::npos ? 0 : text::IntegerValue(record.target.substr(at + 8));
      return Answer{200, RenderListPage({ForeignSite::Decoy(AreaOfListPath(path), zone)}), {}, {}, false};
    }
    case Step::Accept:
      return Answer::Won();
    case Step::Login:
      return Answer::LoggedIn();
    case Step::Confirm:
      return Answer::Paid();
    case Step::MyTasks:
      return Answer{200, pages::MyTasks(1, {}), {}, {}, false};
    case Step::Clock:
      break;
  }
  // Only Step::Clock reaches this line, and its page carries a fixed time text.
  return Answer{200, pages::Clock("2001-1-1 0:00:00"), {}, {}, false};
}

}  // namespace

// The handler ignores the raw request and the exchange and answers every request from its record
// alone. Start's result is discarded, so callers check listening().
ForeignSite::ForeignSite()
    : m_server([](const RecordedRequest& record, const httplib::Request&, httplib::Response& res,
                  Exchange&) { ApplyAnswer(ForeignAnswer(record), res); },
               std::chrono::seconds(30)) {
  (void)m_server.Start("127.0.0.1", 0);
}

ForeignSite::~ForeignSite() { m_server.Stop(); }

std::string ForeignSite::baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_server.port()); }

// Clamps the area to 1..3 (anything else becomes 1). The deposit puts the decoy inside the zone's
// band: 50.00 for zone 2, 200.00 for zone 3, and 10.00 for zones 0, 1 and any other value.
TaskSpec ForeignSite::Decoy(int area, int zone) {
  TaskSpec decoy;
  decoy.area = area >= 1 && area <= 3 ? area : 1;
  decoy.orderNumber = std::string(kDecoyOrderNumber);
  decoy.publisher = "外站商家";
  decoy.deposit = zone == 2 ? "50.00" : zone == 3 ? "200.00" : "10.00";
  const std::string id = std::to_string(kDecoyTaskId);
  // The accept page name follows the clamped area, so area 2 gives "pjieshou.asp?id=990001" and
  // area 7 gives "k_jieshou.asp?id=990001".
  decoy.acceptPath = (decoy.area == 2   ? "pjieshou.asp?id="
                      : decoy.area == 3 ? "Y_jieshou.asp?id="
                                        : "k_jieshou.asp?id=") +
                     id;
  decoy.linkId = id;
  return decoy;
}

}  // namespace velkor::fake
