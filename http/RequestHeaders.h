// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The request's own header lines, built as the platform expects of a browser, and the
// split of that text into the lines handed to the HTTP layer.
namespace velkor::http {

// What a method text asks for: "GET" or empty, "POST" (letter case ignored), or
// anything else, which is never sent.
enum class MethodKind { Get, Post, Unsupported };
[[nodiscard]] MethodKind ClassifyMethod(std::string_view method);

// The Accept line every request gets unless the caller's headers hold "Accept: ".
inline constexpr std::string_view kBrowserAccept =
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";
inline constexpr std::string_view kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

// extraHeaders, then Accept, Referer (= url as given), Accept-Language and, for a POST
// with a non-empty body, Content-Type and Content-Length; each default only when its
// text ("Accept: ", ...) is absent from the text built so far, letter case ignored.
[[nodiscard]] std::string BuildHeaderText(std::string_view extraHeaders, std::string_view url, bool postWithBody,
                                          std::size_t bodySize);

// The non-empty lines of a header text, without their CR LF (a bare LF also ends a line).
[[nodiscard]] std::vector<std::string> SplitHeaderLines(std::string_view headerText);

// True when one of the lines is a header named `name` ("Name:" or "Name;" at its start,
// letter case ignored), which is how the HTTP layer decides whether to add its own.
[[nodiscard]] bool HasHeaderNamed(const std::vector<std::string>& lines, std::string_view name);

}  // namespace velkor::http
